// Batch commands that build and query databases without a screen.
#pragma once

int runBatch(int argc, char** argv);

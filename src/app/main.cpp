// The entry routine: batch commands without a screen, otherwise the browser.
#include "app/batch.h"

int main(int argc, char** argv) { return runBatch(argc, argv); }

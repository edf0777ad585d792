// Batch commands that build and query databases without a screen.
#pragma once

// True when the command line asks for a batch command (--save, -x DB --refs NAME, --help, --version);
// every other command line starts the browser.
bool isBatchCommand(int argc, char** argv);

// Runs the batch command and returns the process's exit code: 0 success, 1 out of memory, 2 a source
// that could not be scanned, a database that could not be written or read, or a failed write of the
// listing; for --refs, 1 when the identifier is not in the database.
// The database that --save built is freed only with the rest of the program's statics: a caller that
// ends the process right after may skip that with std::_Exit.
int runBatch(int argc, char** argv);

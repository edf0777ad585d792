// The entry routine: batch commands without a screen, otherwise the browser.
#include "app/xref_app.h"
#include "cli/batch.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!isBatchCommand(argc, argv)) return runBrowser(argc, argv);
    BatchCommand command;
    int code = command.run(argc, argv);
    if (std::fflush(nullptr) != 0) code = 2;
    // What the command built is given back by the end of the process at once, not entry by entry.
    std::_Exit(code);
}

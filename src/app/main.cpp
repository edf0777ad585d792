// The entry routine: batch commands without a screen, otherwise the browser.
#include "app/batch.h"
#include "app/xref_app.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (isBatchCommand(argc, argv)) {
        int code = runBatch(argc, argv);
        // Nothing is left to do but give the memory back, which ending the process does at once.
        if (std::fflush(nullptr) != 0) code = 2;
        std::_Exit(code);
    }
    return runBrowser(argc, argv);
}

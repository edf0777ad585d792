// The entry routine: batch commands without a screen, otherwise the browser.
#include "app/batch.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (isBatchCommand(argc, argv)) return runBatch(argc, argv);
    std::fputs("brevant: the browser is not built yet; see brevant --help\n", stderr);
    return 2;
}

// Batch commands: --help and --version for now.
#include "app/batch.h"

#include <cstdio>
#include <cstring>

int runBatch(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Brevant %s\n", BREVANT_VERSION);
        return 0;
    }
    std::printf("usage: brevant --help\n");
    return 0;
}

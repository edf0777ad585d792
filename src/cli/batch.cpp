// Batch commands: --save builds a database from sources, --refs lists one identifier of a database.
#include "cli/batch.h"

#include "os/source_names.h"
#include "xref/database_file.h"
#include "xref/listing.h"
#include "xref/scan_driver.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int exitOutOfMemory = 1;
constexpr int exitFailure = 2;

constexpr const char* usageText =
    "usage: brevant [-md] [SOURCE | -x DATABASE | --files-from LIST]...   browse in the terminal\n"
    "       brevant --save DATABASE SOURCE...                              build a database\n"
    "       brevant -x DATABASE --refs NAME                                list the references of NAME\n"
    "       brevant --help | --version\n"
    "\n"
    "A SOURCE may be a file, a wildcard pattern, or a directory, which stands for every C and C++\n"
    "source below it; --files-from LIST reads source names one per line from LIST (- for standard input).\n"
    "--refs writes every reference of NAME as \"File <path>:\" and \"<line>      NAME\" line pairs;\n"
    "its exit code is 0 when NAME was found and 1 when it was not.\n"
    "The browser needs a terminal type (TERM) that can move the cursor; without one it exits with 2.\n";

// A message as standard error shows it: the character 3 that centres a line in a message box is dropped,
// and the text ends its line.
void report(std::string_view text) {
    std::string plain;
    bool lineStart = true;
    for (char c : text) {
        if (!(lineStart && c == '\3')) plain += c;
        lineStart = c == '\n';
    }
    if (plain.empty() || plain.back() != '\n') plain += '\n';
    std::fputs(plain.c_str(), stderr);
    std::fflush(stderr);
}

// Source names of --save's arguments, in the order given; false after a message when a list is unreadable.
bool collectSources(int argc, char** argv, int first, std::vector<std::string>& names) {
    for (int i = first; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--files-from") {
            if (i + 1 >= argc) {
                report("Missing file list name after --files-from");
                return false;
            }
            auto listed = os::readNameListFile(argv[++i]);
            if (!listed) {
                report(std::string("Unable to read the file list ") + argv[i]);
                return false;
            }
            names.insert(names.end(), listed->begin(), listed->end());
        } else {
            auto found = os::sourceNamesFor(argv[i]);
            names.insert(names.end(), found.begin(), found.end());
        }
    }
    return true;
}

int refs(const char* databasePath, const char* name) {
    auto found = findIdentifier(databasePath, name);
    if (found.failure) {
        report(found.failure->message);
        return exitFailure;
    }
    if (!found.places) return 1;
    if (!writeReferenceListing(stdout, name, *found.places) || std::fflush(stdout) != 0) return exitFailure;
    return 0;
}

} // namespace

bool isBatchCommand(int argc, char** argv) {
    if (argc < 2) return false;
    std::string_view first = argv[1];
    if (first == "--help" || first == "--version" || first == "--save") return true;
    return argc >= 4 && first == "-x" && std::string_view(argv[3]) == "--refs";
}

int BatchCommand::save(int argc, char** argv) {
    if (argc < 4) {
        std::fputs(usageText, stderr);
        return exitFailure;
    }
    std::vector<std::string> names;
    if (!collectSources(argc, argv, 3, names)) return exitFailure;

    built = std::make_unique<XrefDatabase>();
    ScanOptions options;
    options.memory = &memory;
    auto failures = scanSourceFiles(*built, names, std::max(1u, std::thread::hardware_concurrency()), options);
    for (const ScanFailure& failure : failures) {
        report(failure.message);
        if (failure.fault == ScanFault::memoryReserve) return exitOutOfMemory;
    }
    if (auto failure = saveDatabaseFile(*built, argv[2])) {
        report(failure->message);
        return exitFailure;
    }
    return failures.empty() ? 0 : exitFailure;
}

int BatchCommand::run(int argc, char** argv) {
    std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "--version" && argc == 2) {
        std::printf("Brevant %s\n", BREVANT_VERSION);
        return 0;
    }
    if (command == "--help" && argc == 2) {
        std::fputs(usageText, stdout);
        return 0;
    }
    memory.refresh();
    try {
        if (command == "--save") return save(argc, argv);
        if (command == "-x" && argc == 5) return refs(argv[2], argv[4]);
    } catch (const std::bad_alloc&) {
        report("Out of memory");
        return exitOutOfMemory;
    }
    std::fputs(usageText, stderr);
    return exitFailure;
}

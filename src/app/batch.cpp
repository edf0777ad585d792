// Batch commands: --save builds a database from sources, --refs lists one identifier of a database.
#include "app/batch.h"

#include "app/services.h"
#include "os/source_names.h"
#include "scan/scan_driver.h"
#include "xref/database_file.h"
#include "xref/listing.h"
#include "xref/model.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The exit code for usage errors and failed work. Code 1 is kept for --refs not finding its name.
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
    "its exit code is 0 when NAME was found and 1 when it was not.\n";

// Source names of --save's arguments, in the order given; false after a message when a list is unreadable.
bool collectSources(int argc, char** argv, int first, std::vector<std::string>& names) {
    // Each argument from `first` on is either a source or a --files-from pair.
    for (int i = first; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--files-from") {
            // --files-from given as the last argument has no list name after it.
            if (i + 1 >= argc) {
                errorBox("Missing file list name after --files-from");
                return false;
            }
            // ++i consumes the list's name, so the loop does not take it for a source.
            auto listed = os::readNameListFile(argv[++i]);
            if (!listed) {
                errorBox(std::string("Unable to read the file list ") + argv[i]);
                return false;
            }
            names.insert(names.end(), listed->begin(), listed->end());
        } else {
            // A source that matches nothing adds no names and is not treated as an error here.
            auto found = os::sourceNamesFor(argv[i]);
            names.insert(names.end(), found.begin(), found.end());
        }
    }
    return true;
}

int saveCommand(int argc, char** argv) {
    // Needs at least the program name, --save, a database and one source.
    if (argc < 4) {
        std::fputs(usageText, stderr);
        return exitFailure;
    }
    std::vector<std::string> names;
    // Sources start at argv[3]; argv[2] is the database path.
    if (!collectSources(argc, argv, 3, names)) return exitFailure;

    // Left to the end of the process: freeing a tree's millions of reference arrays one by one takes
    // longer than the exit, which gives all the memory back at once.
    static std::vector<std::unique_ptr<XrefDatabase>> savedDatabases;
    XrefDatabase& database = *savedDatabases.emplace_back(std::make_unique<XrefDatabase>());
    // scanSourceFiles is given no database. currentDatabase points at this one during the scan and
    // the save, and is cleared before returning.
    currentDatabase = &database;
    // hardware_concurrency() may return 0 when unknown; max keeps at least one thread.
    bool allScanned = scanSourceFiles(names, std::max(1u, std::thread::hardware_concurrency()));
    // The database is saved even when some sources failed. The exit code still reports that
    // failure.
    bool saved = saveDatabaseFile(database, argv[2]);
    currentDatabase = nullptr;
    return saved && allScanned ? 0 : exitFailure;
}

int refsCommand(const char* databasePath, const char* name) {
    auto found = findIdentifier(databasePath, name);
    if (!found.readable) return exitFailure;
    // The database was read but the name is absent: 1, kept apart from the 2 of an unreadable
    // database.
    if (!found.places) return 1;
    // The flush is checked so that an error still sitting in stdout's buffer also gives exit code
    // 2.
    if (!writeReferenceListing(stdout, name, *found.places) || std::fflush(stdout) != 0) return exitFailure;
    return 0;
}

} // namespace

bool isBatchCommand(int argc, char** argv) {
    if (argc < 2) return false;
    std::string_view first = argv[1];
    if (first == "--help" || first == "--version" || first == "--save") return true;
    // argc >= 4 makes argv[3] exist. "-x DB --refs" with no NAME still counts as batch, and
    // runBatch then prints the usage because argc is not 5.
    return argc >= 4 && first == "-x" && std::string_view(argv[3]) == "--refs";
}

int runBatch(int argc, char** argv) {
    std::string_view command = argc > 1 ? argv[1] : "";
    // --version followed by extra arguments falls through to the usage text.
    if (command == "--version" && argc == 2) {
        std::printf("Brevant %s\n", BREVANT_VERSION);
        return 0;
    }
    if (command == "--help" && argc == 2) {
        std::fputs(usageText, stdout);
        return 0;
    }
    updateFreeHeap();
    if (command == "--save") return saveCommand(argc, argv);
    // Exactly five words: program, -x, DB, --refs, NAME.
    if (command == "-x" && argc == 5) return refsCommand(argv[2], argv[4]);
    // Any other batch command line, such as --help with extra arguments, gets the usage on stderr.
    std::fputs(usageText, stderr);
    return exitFailure;
}

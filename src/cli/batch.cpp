// Batch commands: --save builds a database from sources, --refs and --defs list one identifier of a
// database, --names the identifiers whose names match a pattern.
#include "cli/batch.h"

#include "os/file_status.h"
#include "os/message_line.h"
#include "os/ordered_work.h"
#include "os/source_names.h"
#include "os/standard_descriptors.h"
#include "xref/database_file.h"
#include "xref/listing.h"
#include "xref/name_filter.h"
#include "xref/scan_driver.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int exitOutOfMemory = 1;
constexpr int exitFailure = 2;

constexpr const char* usageText =
    "usage: brevant [-md] [SOURCE | -x DATABASE | --files-from LIST]...   browse in the terminal\n"
    "       brevant --save DATABASE SOURCE...                              build a database\n"
    "       brevant -x DATABASE --refs NAME                                list the references of NAME\n"
    "       brevant -x DATABASE --defs NAME                                list the definitions of NAME\n"
    "       brevant -x DATABASE --names PATTERN                            list the names PATTERN matches\n"
    "       brevant --help | --version\n"
    "\n"
    "A SOURCE may be a file, a wildcard pattern, or a directory, which stands for every C and C++\n"
    "source below it; --files-from LIST reads source names one per line from LIST (- for standard input).\n"
    "In the browser, Esc (or Ctrl-C) stops a scan between two files, keeping the files scanned so far, or\n"
    "stops a database load, which then opens nothing; Alt-X during either ends the program.\n"
    "--refs writes every reference of NAME as \"File <path>:\" and \"<line>      NAME\" line pairs;\n"
    "--defs writes only those that define NAME: its #define, function body, struct, union or enum body,\n"
    "enumerator, typedef, or variable declared outside functions. Their exit code is 0 when NAME was\n"
    "found (with a definition, for --defs) and 1 when it was not.\n"
    "--names writes, one a line in the list's order, every identifier whose name contains PATTERN,\n"
    "case ignored; a PATTERN with * (any characters) or ? (any one character) must match the whole\n"
    "name instead. Its exit code is 0 when some name matched and 1 when none did.\n"
    "--save writes nothing when no source could be scanned, and does not replace an existing file that\n"
    "is not a database. A DATABASE may be read from a pipe (-x /dev/stdin). In the browser, Save and\n"
    "Save As ask before they replace a file other than the window's own database.\n"
    "The browser needs a terminal type (TERM) that can move the cursor; without one it exits with 2.\n"
    "\n"
    "Exit codes: 0 success, 1 out of memory (or NAME not found or, for --defs, without a definition, or\n"
    "no name matched), 2 a failure: a source, directory, list or database that could not be read or\n"
    "written, or standard output that could not be written. Each failure is one line on standard error:\n"
    "\"brevant: PATH: TEXT: CAUSE\", control bytes escaped.\n";

void report(const char* text) {
    os::reportFailure(Failure(text));
}

// Standard output flushed: 0, or exitFailure after saying why it could not be written.
int flushStandardOutput() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    os::reportFailure(os::standardOutputFailure(errno));
    return exitFailure;
}

// Source names of --save's arguments, in the order given. False after a message when a file list is
// missing, cannot be read or names nothing: then nothing is scanned. A directory that cannot be read is
// reported and sets `incomplete`; the rest is still collected.
bool collectSources(int argc, char** argv, int first, std::vector<std::string>& names, bool& incomplete) {
    for (int i = first; i < argc; ++i) {
        os::SourceNames found;
        if (std::string_view(argv[i]) == "--files-from") {
            if (i + 1 >= argc) {
                report("Missing file list name after --files-from");
                return false;
            }
            found = os::readNameListFile(argv[++i]);
            if (!found.failures.empty()) {
                os::reportFailure(found.failures.front());
                return false;
            }
        } else {
            found = os::sourceNamesFor(argv[i]);
        }
        for (const Failure& failure : found.failures)
            os::reportFailure(failure);
        incomplete = incomplete || !found.failures.empty();
        names.insert(names.end(), found.names.begin(), found.names.end());
    }
    return true;
}

// Lists the references of `name`, or with `definitionsOnly` those that define it.
int list(const char* databasePath, const char* name, bool definitionsOnly) {
    auto found = findIdentifier(databasePath, name);
    if (found.failure) {
        os::reportFailure(*found.failure);
        return exitFailure;
    }
    if (!found.places) return 1;
    std::vector<ReferencePlace> places = std::move(*found.places);
    if (definitionsOnly) {
        if (!found.definitionsKnown) {
            os::reportFailure(Failure("No definitions are known in this database: an older version saved it; "
                                      "build it again from its sources to record them",
                                      databasePath));
            return 1;
        }
        std::erase_if(places, [](const ReferencePlace& place) { return !place.definition; });
        if (places.empty()) return 1;
    }
    if (!writeReferenceListing(stdout, name, places)) {
        os::reportFailure(os::standardOutputFailure(errno));
        return exitFailure;
    }
    return flushStandardOutput();
}

int names(const char* databasePath, const char* text) {
    const NamePattern pattern(text);
    // Names from a database never reach a terminal raw; a file or a pipe gets the bytes as they are.
    const bool toTerminal = ::isatty(::fileno(stdout)) == 1;
    bool found = false;
    bool written = true;
    auto failure = forEachIdentifierName(
        databasePath, std::max(1u, std::thread::hardware_concurrency()),
        [&](std::string_view name) { return pattern.matches(name); },
        [&](std::string_view name) {
            found = true;
            const std::string shown = (toTerminal ? os::escapeControlBytes(name) : std::string(name)) + '\n';
            written = written && std::fwrite(shown.data(), 1, shown.size(), stdout) == shown.size();
        });
    if (failure) {
        os::reportFailure(*failure);
        return exitFailure;
    }
    if (!written) {
        os::reportFailure(os::standardOutputFailure(errno));
        return exitFailure;
    }
    const int flushed = flushStandardOutput();
    return flushed != 0 ? flushed : found ? 0 : 1;
}

// The queries of `-x DATABASE --QUERY ARGUMENT`.
bool isQuery(std::string_view option) {
    return option == "--refs" || option == "--defs" || option == "--names";
}

} // namespace

bool isBatchCommand(int argc, char** argv) {
    if (argc < 2) return false;
    std::string_view first = argv[1];
    if (first == "--help" || first == "--version" || first == "--save") return true;
    return argc >= 4 && first == "-x" && isQuery(argv[3]);
}

int BatchCommand::save(int argc, char** argv) {
    if (argc < 4) {
        std::fputs(usageText, stderr);
        return exitFailure;
    }
    const std::string databasePath = argv[2];
    // A mistyped name must not cost a source file or anything else that is not a database.
    if (os::fileIdentity(databasePath) && !isDatabaseFile(databasePath)) {
        os::reportFailure(Failure("Not replaced: the file is not a database", databasePath));
        return exitFailure;
    }
    std::vector<std::string> names;
    bool incomplete = false;
    if (!collectSources(argc, argv, 3, names, incomplete)) return exitFailure;

    built = std::make_unique<XrefDatabase>();
    ScanOptions options;
    options.memory = &memory;
    auto failures = scanSourceFiles(*built, names, coreCount(), options);
    for (const ScanFailure& failure : failures) {
        os::reportFailure(failure);
        if (failure.fault == ScanFault::memoryReserve) return exitOutOfMemory;
    }
    // A database of nothing would only replace a good one: the old file stays.
    if (failures.size() == names.size()) {
        os::reportFailure(Failure("Not written: no source could be scanned", databasePath));
        return exitFailure;
    }
    if (auto failure = saveDatabaseFile(*built, databasePath)) {
        os::reportFailure(*failure);
        return exitFailure;
    }
    return failures.empty() && !incomplete ? 0 : exitFailure;
}

int BatchCommand::run(int argc, char** argv) {
    os::holdClosedStandardDescriptors();
    std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "--version" && argc == 2) {
        std::printf("Brevant %s\n", BREVANT_VERSION);
        return flushStandardOutput();
    }
    if (command == "--help" && argc == 2) {
        std::fputs(usageText, stdout);
        return flushStandardOutput();
    }
    memory.refresh();
    try {
        if (command == "--save") return save(argc, argv);
        if (command == "-x" && argc == 5) {
            const std::string_view query = argv[3];
            if (query == "--refs" || query == "--defs") return list(argv[2], argv[4], query == "--defs");
            if (query == "--names") return names(argv[2], argv[4]);
        }
    } catch (const std::bad_alloc&) {
        report("Out of memory");
        return exitOutOfMemory;
    }
    std::fputs(usageText, stderr);
    return exitFailure;
}

// Batch commands: --save builds a database from sources, --update brings one up to date, --refs and
// --defs list one identifier of a database, --names the identifiers whose names match a pattern.
#include "cli/batch.h"

#include "os/file_status.h"
#include "os/mapped_file.h"
#include "os/message_line.h"
#include "os/ordered_work.h"
#include "os/source_names.h"
#include "os/standard_descriptors.h"
#include "xref/database_file.h"
#include "xref/listing.h"
#include "xref/name_filter.h"
#include "xref/update.h"

#include <unistd.h>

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
    "       brevant --update DATABASE SOURCE...                            bring a database up to date\n"
    "       brevant -x DATABASE --refs NAME [--format=grep]                list the references of NAME\n"
    "       brevant -x DATABASE --defs NAME [--format=grep]                list the definitions of NAME\n"
    "       brevant -x DATABASE --names PATTERN                            list the names PATTERN matches\n"
    "       brevant --help | --version\n"
    "\n"
    "A SOURCE may be a file, a wildcard pattern, or a directory, which stands for every C and C++\n"
    "source below it; --files-from LIST reads source names one per line from LIST (- for standard input).\n"
    "In the browser, Esc (or Ctrl-C) stops a scan between two files, keeping the files scanned so far, or\n"
    "stops a database load, which then opens nothing; Alt-X during either ends the program.\n"
    "--update writes what --save would write now, rescanning only the files that are new or changed\n"
    "since, and prints how many files it rescanned, added, dropped and kept.\n"
    "--refs writes every reference of NAME as \"File <path>:\" and \"<line>      NAME\" line pairs, or\n"
    "with --format=grep as \"<path>:<line>:<text of the line>\" lines, as grep -n prints them;\n"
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

void report(const std::string& text) {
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

// The query of "-x DATABASE --QUERY ARGUMENT", with "--format=FORMAT" anywhere after DATABASE for a
// listing of references.
struct Query {
    const char* database = nullptr;
    std::string_view option;
    const char* argument = nullptr;
    std::optional<ListingFormat> format;
};

// The queries of `-x DATABASE --QUERY ARGUMENT`.
bool isQuery(std::string_view option) {
    return option == "--refs" || option == "--defs" || option == "--names";
}

// False for a command line that is not a well-formed query.
bool parseQuery(int argc, char** argv, Query& query) {
    if (argc < 3 || std::string_view(argv[1]) != "-x") return false;
    query.database = argv[2];
    for (int i = 3; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--format=") && !query.format) {
            query.format = listingFormatNamed(argument.substr(9));
            if (!query.format) {
                report("Unknown listing format " + std::string(argument.substr(9)) +
                       ": --format=grep is the one");
                return false;
            }
        } else if (isQuery(argument) && !query.argument && i + 1 < argc) {
            query.option = argument;
            query.argument = argv[++i];
        } else {
            return false;
        }
    }
    if (query.format && query.option == "--names") {
        report("--format goes with --refs and --defs");
        return false;
    }
    return query.argument != nullptr;
}

// Lists the references of the query's name, or for --defs those that define it.
int list(const Query& query) {
    auto found = findIdentifier(query.database, query.argument);
    if (found.failure) {
        os::reportFailure(*found.failure);
        return exitFailure;
    }
    if (!found.places) return 1;
    std::vector<ReferencePlace> places = std::move(*found.places);
    if (query.option == "--defs") {
        if (!found.definitionsKnown) {
            os::reportFailure(Failure("No definitions are known in this database: an older version saved it; "
                                      "build it again from its sources to record them",
                                      query.database));
            return 1;
        }
        std::erase_if(places, [](const ReferencePlace& place) { return !place.definition; });
        if (places.empty()) return 1;
    }
    if (!writeListing(stdout, query.argument, places, query.format.value_or(ListingFormat::references))) {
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
        databasePath, coreCount(),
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

// The one line --update prints: what became of the database and the counts of files.
int reportUpdate(const UpdatePlan& plan, bool written) {
    const UpdateCounts& c = plan.counts();
    const char* outcome = !written           ? "Up to date"
                          : plan.reordered() ? "Rebuilt in the new file order"
                                             : "Updated";
    std::printf("%s: %llu rescanned, %llu added, %llu dropped, %llu kept\n", outcome,
                static_cast<unsigned long long>(c.rescanned), static_cast<unsigned long long>(c.added),
                static_cast<unsigned long long>(c.dropped), static_cast<unsigned long long>(c.kept));
    return flushStandardOutput();
}

// A mistyped name must not cost a source file or anything else that is not a database.
bool mayReplace(const std::string& databasePath) {
    if (!os::fileIdentity(databasePath) || isDatabaseFile(databasePath)) return true;
    os::reportFailure(Failure("Not replaced: the file is not a database", databasePath));
    return false;
}

// The DATABASE SOURCE... arguments of --save and --update: false, said, when they are missing, name a file
// that is not to be replaced, or sources that cannot be listed.
bool databaseAndSources(int argc, char** argv, std::string& databasePath, std::vector<std::string>& names,
                        bool& incomplete) {
    if (argc < 4) {
        std::fputs(usageText, stderr);
        return false;
    }
    databasePath = argv[2];
    return mayReplace(databasePath) && collectSources(argc, argv, 3, names, incomplete);
}

} // namespace

bool isBatchCommand(int argc, char** argv) {
    if (argc < 2) return false;
    std::string_view first = argv[1];
    if (first == "--help" || first == "--version" || first == "--save" || first == "--update") return true;
    if (argc < 4 || first != "-x") return false;
    std::string_view third = argv[3];
    return isQuery(third) || third.starts_with("--format=");
}

std::optional<int> BatchCommand::scan(const std::vector<std::string>& names,
                                      std::vector<ScanFailure>& failures) {
    built = std::make_unique<XrefDatabase>();
    ScanOptions options;
    options.memory = &memory;
    failures = scanSourceFiles(*built, names, coreCount(), options);
    for (const ScanFailure& failure : failures) {
        os::reportFailure(failure);
        if (failure.fault == ScanFault::memoryReserve) return exitOutOfMemory;
    }
    return std::nullopt;
}

int BatchCommand::save(int argc, char** argv) {
    std::string databasePath;
    std::vector<std::string> names;
    bool incomplete = false;
    if (!databaseAndSources(argc, argv, databasePath, names, incomplete)) return exitFailure;
    std::vector<ScanFailure> failures;
    if (auto code = scan(names, failures)) return *code;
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

int BatchCommand::update(int argc, char** argv) {
    std::string databasePath;
    std::vector<std::string> names;
    bool incomplete = false;
    if (!databaseAndSources(argc, argv, databasePath, names, incomplete)) return exitFailure;

    // A database that does not exist yet is an empty one: every file is added. Taken before the mapping, the
    // identity tells whether the file patched in place is the one read.
    std::optional<os::FileIdentity> identity = os::fileIdentity(databasePath);
    os::MappedFile mapped;
    int openError = mapped.open(databasePath);
    bool exists = openError == 0;
    if (!exists && openError != ENOENT) {
        os::reportFailure(loadFailure(LoadFault::cannotOpen, databasePath, openError));
        return exitFailure;
    }
    StoredDatabaseFile stored;
    if (auto failure = stored.open(mapped.bytes()); exists && failure) {
        failure->path = databasePath;
        os::reportFailure(*failure);
        return exitFailure;
    }
    // The records were made before the database was written, so a stamp of that second or later may hide
    // an edit made after the scan.
    std::size_t listed = names.size();
    std::int64_t suspectFrom =
        exists ? UpdatePlan::suspectFromFor(os::lastWriteTime(databasePath.c_str()).value_or(0),
                                            stored.definitionsKnown())
               : 0;
    UpdatePlan plan(exists ? std::span(stored.files()) : std::span<const StoredFile>(), std::move(names),
                    suspectFrom);
    if (exists && plan.changesNothing() && stored.isAsSaved() && !incomplete)
        return reportUpdate(plan, false);
    std::vector<ScanFailure> failures;
    if (auto code = scan(plan.toScan(), failures)) return *code;
    // As --save: a database of nothing would only replace a good one.
    if (failures.size() == listed) {
        os::reportFailure(Failure("Not written: no source could be scanned", databasePath));
        return exitFailure;
    }

    DatabaseRewrite rewrite(stored, plan, *built);
    bool inMemory = !exists || !stored.isWide();
    if (!inMemory) {
        if (auto failure = rewrite.prepare()) {
            failure->path = databasePath;
            os::reportFailure(*failure);
            return exitFailure;
        }
        inMemory = rewrite.mayFitCompact();
    }
    std::optional<Failure> saved;
    if (inMemory) {
        // Small enough to be updated in memory and written as a save writes it.
        updated = std::make_unique<XrefDatabase>();
        if (auto failure = readDatabase(*updated, mapped.bytes()); exists && failure) {
            failure->path = databasePath;
            os::reportFailure(*failure);
            return exitFailure;
        }
        applyUpdate(*updated, plan, *built);
        saved = saveDatabaseFile(*updated, databasePath);
    } else {
        // In place when only file records that keep their size change; written whole otherwise, and also
        // when the patch could not be written (the file changed meanwhile, say).
        bool patched =
            identity && rewrite.patchesSuffice() && !patchDatabaseFile(rewrite, databasePath, *identity);
        if (!patched) saved = saveDatabaseFile(rewrite, databasePath);
    }
    if (saved) {
        os::reportFailure(*saved);
        return exitFailure;
    }
    int written = reportUpdate(plan, true);
    return failures.empty() && !incomplete ? written : exitFailure;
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
        if (command == "--update") return update(argc, argv);
        if (Query query; parseQuery(argc, argv, query))
            return query.option == "--names" ? names(query.database, query.argument) : list(query);
    } catch (const std::bad_alloc&) {
        report("Out of memory");
        return exitOutOfMemory;
    }
    std::fputs(usageText, stderr);
    return exitFailure;
}

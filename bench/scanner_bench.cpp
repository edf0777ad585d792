// Scanner throughput on generated C-like text: the bare automaton, and with the driver's record.
#include "scan/scan_record.h"
#include "scan/source_scanner.h"
#include "xref/model.h"
#include "xref/scan_driver.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <initializer_list>
#include <random>
#include <string>

namespace {

// About `size` bytes of plausible C: declarations, calls, comments, strings, numbers, indentation.
std::string generatedSource(std::size_t size) {
    static const char* words[] = {"int",    "static", "struct",   "return", "if",        "buffer",    "count",
                                  "length", "node",   "next",     "i",      "list_head", "spin_lock", "data",
                                  "flags",  "size_t", "unsigned", "char",   "value",     "result"};
    // A fixed seed makes every run generate the same text, so throughput figures compare from one
    // run to the next.
    std::mt19937 random(42);
    auto word = [&] { return std::string(words[random() % std::size(words)]); };
    std::string text;
    // Appends its pieces one by one (operator+ chains on std::string trip a false -Wrestrict in g++ 12).
    auto add = [&](std::initializer_list<std::string> pieces) {
        for (const auto& piece : pieces)
            text += piece;
    };
    auto number = [&](unsigned below) { return std::to_string(random() % below); };
    // The loop stops only after the fragment that reaches `size`, so the text can run past `size`
    // by up to one fragment's length.
    while (text.size() < size) {
        // Eight fragment kinds, each picked with the same chance; the default takes kind 7.
        switch (random() % 8) {
        case 0:
            add({"/* ", word(), " ", word(), " of the ", word(), " */\n"});
            break;
        case 1:
            add({"\t", word(), " = ", word(), "->", word(), "[", number(64), "];\n"});
            break;
        case 2:
            // The decimal digits written after "0x" are also hex digits, so the scanner still sees
            // a valid hex literal with a UL suffix.
            add({"\tif (", word(), " != 0x", number(4096), "UL) // ", word(), "\n"});
            break;
        case 3:
            // This fragment gives the scanner a string literal holding an escape and a character
            // constant holding an escape.
            add({"\t\t", word(), "(\"", word(), ": %d\\n\", ", word(), ", '\\n');\n"});
            break;
        case 4:
            add({"static ", word(), " ", word(), "_", word(), "(struct ", word(), " *", word(), ")\n{\n"});
            break;
        case 5:
            add({"}\n\n"});
            break;
        case 6:
            add({"#define ", word(), "_", word(), " (", number(100000), ")\n"});
            break;
        default:
            add({"\t", word(), " += ", word(), " * ", word(), ".5e-3;\n"});
            break;
        }
    }
    return text;
}

const std::string& sample() {
    // 16 << 20 is 16 MiB. The text is generated on the first call and then kept for all three
    // benchmarks.
    static const std::string text = generatedSource(16 << 20);
    return text;
}

// This sink receives the scanner's tokens and line ends and only counts them, so scannerOnly
// measures the automaton without any recording.
struct CountingSink {
    std::size_t tokens = 0, newLines = 0;
    void noteToken(TokenKind, std::string_view, std::uint32_t) { ++tokens; }
    void noteNewLine(std::uint32_t, std::uint64_t) { ++newLines; }
};

// The sample cut into files of a typical source file's size, each scanned on its own.
constexpr std::size_t fileSize = 32 * 1024;

void scannerOnly(benchmark::State& state) {
    for (auto _ : state) {
        // 16 MiB in 32 KiB pieces gives 512 pieces. substr clamps at the end of the text, so a
        // last piece may be shorter.
        for (std::size_t at = 0; at < sample().size(); at += fileSize) {
            // Each piece gets a fresh source and scanner, so it is scanned as the start of a file
            // of its own.
            MemoryByteSource source(std::string_view(sample()).substr(at, fileSize));
            SourceScanner scanner(source);
            CountingSink sink;
            scanner.scan(sink);
            // Keeps the counts observable, so the scan is not optimised away.
            benchmark::DoNotOptimize(sink);
        }
    }
    // The bytes of the whole sample are counted once per iteration, so the benchmark reports
    // throughput in bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample().size()));
}
BENCHMARK(scannerOnly)->Unit(benchmark::kMillisecond);

void scannerWithRecord(benchmark::State& state) {
    // The record is declared outside the timed loop, so its construction is not timed; every piece
    // is recorded into it.
    FileScanRecord record;
    for (auto _ : state) {
        for (std::size_t at = 0; at < sample().size(); at += fileSize) {
            MemoryByteSource source(std::string_view(sample()).substr(at, fileSize));
            recordScan(source, record);
            benchmark::DoNotOptimize(record);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample().size()));
}
BENCHMARK(scannerWithRecord)->Unit(benchmark::kMillisecond);

// The whole driver from files on disk into a fresh database, identifiers and line starts included.
void scanSourceFiles(benchmark::State& state) {
    namespace fs = std::filesystem;
    // mkdtemp overwrites the XXXXXX in place, so afterwards `pattern` holds the created
    // directory's name, which is used below.
    char pattern[] = "/tmp/brevant-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return state.SkipWithError("no temporary directory");
    std::vector<std::string> paths;
    // The files are written before the timed loop; only scanning them is measured.
    for (std::size_t at = 0; at < sample().size(); at += fileSize) {
        // Appended, not "f" + ...: GCC 12's restrict check misreads that concatenation.
        std::string name = std::to_string(paths.size());
        // For example, paths.size() of 12 gives "12", then "f12", then "f12.c".
        name.insert(name.begin(), 'f');
        name += ".c";
        paths.push_back((fs::path(pattern) / name).string());
        // The temporary stream is closed at the end of this statement, so each file is complete
        // before any scan reads it.
        std::ofstream(paths.back(), std::ios::binary) << std::string_view(sample()).substr(at, fileSize);
    }
    for (auto _ : state) {
        // A fresh database in each iteration means every pass records from empty.
        XrefDatabase database;
        for (const auto& path : paths)
            scanSourceFile(database, path);
        benchmark::DoNotOptimize(database.identifierCount());
    }
    // The directory is removed only after the loop, so the files exist for every iteration.
    fs::remove_all(pattern);
    // As in the other benchmarks, throughput is counted over the whole sample per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample().size()));
}
BENCHMARK(scanSourceFiles)->Unit(benchmark::kMillisecond);

} // namespace

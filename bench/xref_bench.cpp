// Cross-reference model and database file at scale: recording a tree's occurrences, saving, loading.
#include "xref/database_file.h"
#include "xref/model.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A tree of `files` files with `lines` lines each and `perLine` identifiers a line, drawn with a skew
// (a few names very common, most rare) from `distinct` names, as real code bases have them.
void scanTree(XrefDatabase& db, int files, int lines, int perLine, int distinct) {
    std::vector<std::string> names;
    for (int i = 0; i < distinct; ++i)
        names.push_back("ident_" + std::to_string(i * 7919 % distinct) + "_x");
    std::uint64_t state = 12345;
    for (int f = 0; f < files; ++f) {
        SourceFileEntry* file = db.addFile("tree/dir" + std::to_string(f % 97) + "/f" + std::to_string(f) + ".c", 1);
        for (int l = 0; l < lines; ++l) {
            for (int k = 0; k < perLine; ++k) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                auto draw = static_cast<std::uint32_t>(state >> 33);
                auto rank = draw % 8 == 0 ? draw % static_cast<std::uint32_t>(distinct) : draw % 2000;
                db.addOccurrence(names[rank], static_cast<std::uint32_t>(l));
            }
            file->addLineStart(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(l) * 30 + 30);
            file->addLineStart(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(l) * 30 + 30);
        }
        db.commitScan();
    }
}

void BM_RecordTree(benchmark::State& state) {
    for (auto _ : state) {
        XrefDatabase db;
        scanTree(db, static_cast<int>(state.range(0)), 600, 4, 30000);
        benchmark::DoNotOptimize(db.identifierCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 600 * 4);
}
BENCHMARK(BM_RecordTree)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_SaveAndLoad(benchmark::State& state) {
    XrefDatabase db;
    scanTree(db, 500, 600, 4, 30000);
    db.commitAll();
    for (auto _ : state) {
        std::ostringstream out;
        writeDatabase(db, out);
        std::string bytes = out.str();
        XrefDatabase back;
        readDatabase(back, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        benchmark::DoNotOptimize(back.identifierCount());
        state.counters["bytes"] = static_cast<double>(bytes.size());
    }
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond);

} // namespace

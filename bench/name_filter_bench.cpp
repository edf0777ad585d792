// The identifier filter on a real database: the time of each keystroke while a user types, deletes and
// adds wildcards, and the one-time folding of the names. The database comes from $BREVANT_NAMES_DB
// (bench/names.sh builds the kernel's); without it these benchmarks report an error and run nothing.
#include "xref/database_file.h"
#include "xref/name_filter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The database named by the environment, loaded on first use and kept for every benchmark.
const XrefDatabase* benchDatabase() {
    static std::unique_ptr<XrefDatabase> database = []() -> std::unique_ptr<XrefDatabase> {
        const char* path = std::getenv("BREVANT_NAMES_DB");
        if (!path) return nullptr;
        auto loaded = std::make_unique<XrefDatabase>();
        if (loadDatabaseFile(*loaded, path)) return nullptr;
        return loaded;
    }();
    return database.get();
}

void BM_FoldNames(benchmark::State& state) {
    const XrefDatabase* db = benchDatabase();
    if (!db) return state.SkipWithError("set BREVANT_NAMES_DB to a database file");
    for (auto _ : state) {
        NameFilter filter(*db);
        benchmark::DoNotOptimize(filter.nameCount());
    }
    state.counters["names"] = db->identifierCount();
}
BENCHMARK(BM_FoldNames)->Unit(benchmark::kMillisecond)->Iterations(3);

// One keystroke: the filter holds the answer for `before` (as it does while the user types), and the
// time is that of the answer for `after`.
void keystroke(benchmark::State& state, std::string before, std::string after) {
    const XrefDatabase* db = benchDatabase();
    if (!db) return state.SkipWithError("set BREVANT_NAMES_DB to a database file");
    static std::unique_ptr<NameFilter> filter;
    if (!filter) filter = std::make_unique<NameFilter>(*db);
    std::size_t found = 0;
    for (auto _ : state) {
        filter->find(NamePattern(before));
        const auto start = std::chrono::steady_clock::now();
        found = filter->find(NamePattern(after)).size();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["found"] = static_cast<double>(found);
}

// What a user types, one text per keystroke.
const std::vector<std::vector<std::string>> sessions = {
    {"", "v", "vp", "vpi", "vpid"},
    {"", "s", "sp", "spi", "spin", "spin_", "spin_l", "spin_lo", "spin_loc", "spin_lock"},
    {"", "t", "ta", "tas", "task", "task_", "task_*", "task_*l", "task_*lo", "task_*loc", "task_*lock"},
    {"", "*", "*_", "*_i", "*_in", "*_ini", "*_init"},
    {"", "?", "??", "???", "???_", "???_*"},
    {"vpid", "vpi", "vp", "v", ""},
};

const bool registered = [] {
    for (const auto& session : sessions)
        for (std::size_t k = 1; k < session.size(); ++k)
            benchmark::RegisterBenchmark(
                ("BM_Keystroke/\"" + session[k - 1] + "\"->\"" + session[k] + "\"").c_str(), keystroke,
                session[k - 1], session[k])
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(5);
    return true;
}();

} // namespace

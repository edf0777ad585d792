// The identifier filter on a real database: the time of each keystroke while a user types, deletes and
// adds wildcards, and the one-time folding of the names. The database comes from $BREVANT_NAMES_DB
// (bench/names.sh builds the kernel's); without it these benchmarks report an error and run nothing.
#include "xref/database_file.h"
#include "xref/name_filter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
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

// Process CPU time in seconds (every thread's), beside the wall clock: on a shared machine the wall
// clock also counts the time other programs held the cores.
double processSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Folding the names on the first "/": of the database loaded whole (argument 0), and opened in place as
// the browser opens a wide one (1), where the names are read where they lie.
void BM_FoldNames(benchmark::State& state) {
    const XrefDatabase* db = benchDatabase();
    if (!db) return state.SkipWithError("set BREVANT_NAMES_DB to a database file");
    double cpu = 0;
    for (auto _ : state) {
        XrefDatabase inPlace;
        if (state.range(0) == 1) {
            LoadOptions options;
            options.readInPlace = true;
            if (loadDatabaseFile(inPlace, std::getenv("BREVANT_NAMES_DB"), options))
                return state.SkipWithError("the database cannot be opened in place");
        }
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = processSeconds();
        NameFilter filter(state.range(0) == 1 ? inPlace : *db);
        cpu += processSeconds() - startCpu;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(filter.nameCount());
    }
    state.counters["names"] = db->identifierCount();
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FoldNames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Keystroke `k` of a typing session: the filter has answered the texts before it in order, as it has
// while the user types, and the time is that of the answer for text k.
void keystroke(benchmark::State& state, std::vector<std::string> session, std::size_t k) {
    const XrefDatabase* db = benchDatabase();
    if (!db) return state.SkipWithError("set BREVANT_NAMES_DB to a database file");
    static std::unique_ptr<NameFilter> filter;
    if (!filter) filter = std::make_unique<NameFilter>(*db);
    std::size_t found = 0;
    double cpu = 0;
    for (auto _ : state) {
        for (std::size_t typed = 0; typed < k; ++typed)
            filter->find(NamePattern(session[typed]));
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = processSeconds();
        found = filter->find(NamePattern(session[k])).size();
        cpu += processSeconds() - startCpu;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
}

// What users type, one text per keystroke, from an empty line on.
const std::vector<std::vector<std::string>> sessions = {
    {"", "v", "vp", "vpi", "vpid", "vpi", "vp", "v", ""},
    {"", "s", "sp", "spi", "spin", "spin_", "spin_l", "spin_lo", "spin_loc", "spin_lock"},
    {"", "t", "ta", "tas", "task", "task_", "task_*", "task_*l", "task_*lo", "task_*loc", "task_*lock"},
    {"", "*", "*_", "*_i", "*_in", "*_ini", "*_init"},
    {"", "?", "??", "???", "???_", "???_*"},
};

const bool registered = [] {
    for (const auto& session : sessions)
        for (std::size_t k = 1; k < session.size(); ++k)
            benchmark::RegisterBenchmark(
                ("BM_Keystroke/\"" + session[k - 1] + "\"->\"" + session[k] + "\"").c_str(), keystroke,
                session, k)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(5);
    return true;
}();

} // namespace

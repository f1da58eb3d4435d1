// What a log line costs, and what a long session's log holds. A gunman
// says where its target is every physics step, so a session of hours
// writes millions of lines: a million of them, each the length of a
// gunman's, written to the log as the game runs it (the latest lines kept),
// to a log that keeps every line (the scenario runner's), and, the
// baseline, pushed onto a plain vector made big enough beforehand (the
// least that keeping a line can cost).
//
// Each reports the heap it grew by per line (glibc's count of bytes in
// use): the game's log should hold a few thousand lines' worth however
// long it runs.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include "RatioReport.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace {

constexpr int64_t kLines = 1'000'000;
const std::string kText = "target: (12.34, 0.00, -56.78)";

// Small blocks and the large ones glibc maps by themselves.
double heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

void report_growth(benchmark::State& state, double before) {
    state.counters["heap_bytes_per_line"] =
        (heap_in_use() - before) / static_cast<double>(state.iterations());
}

void BM_VectorPush(benchmark::State& state) {
    const double before = heap_in_use();
    std::vector<uw::LogLine> lines;
    lines.reserve(static_cast<size_t>(state.max_iterations));
    uint64_t n = 0;
    for (auto _ : state) {
        lines.push_back(uw::LogLine{n / 3, static_cast<double>(n) / 150, uw::LogLevel::Info, kText, n});
        ++n;
    }
    uw::LogLine* data = lines.data();
    benchmark::DoNotOptimize(data);
    report_growth(state, before);
}
BENCHMARK(BM_VectorPush)->Iterations(kLines);

void log_lines(benchmark::State& state, bool every) {
    const double before = heap_in_use();
    uw::Log log;
    if (every) log.keep_every_line();
    uint64_t n = 0;
    for (auto _ : state) {
        log.set_clock(n / 3, static_cast<double>(n) / 150);
        log.info(kText);
        ++n;
    }
    uint64_t written = log.written();
    benchmark::DoNotOptimize(written);
    report_growth(state, before);
}

void BM_LogLatest(benchmark::State& state) { log_lines(state, false); }
BENCHMARK(BM_LogLatest)->Iterations(kLines);

void BM_LogEveryLine(benchmark::State& state) { log_lines(state, true); }
BENCHMARK(BM_LogEveryLine)->Iterations(kLines);

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        const double plain = bench::time_of(t, "BM_VectorPush/iterations:1000000");
        const double latest = bench::time_of(t, "BM_LogLatest/iterations:1000000");
        const double every = bench::time_of(t, "BM_LogEveryLine/iterations:1000000");
        if (plain > 0 && latest > 0)
            std::printf("a line to the game's log: %.1f ns, %.2fx a plain vector push\n", latest,
                        latest / plain);
        if (plain > 0 && every > 0)
            std::printf("a line to a log that keeps every line: %.1f ns, %.2fx a plain vector push\n", every,
                        every / plain);
    });
}

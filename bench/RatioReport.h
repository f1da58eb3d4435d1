#pragma once
// Every benchmark here runs against a baseline in the same run; this prints
// the ratio after the table, so a reader gets the figure the goal is stated
// in rather than two times.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Time per iteration of each run, by benchmark name.
using Times = std::map<std::string, double>;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    Times times;
};

// The time of `name`, or 0 when it did not run (filtered out, failed).
inline double time_of(const Times& t, const std::string& name) {
    auto it = t.find(name);
    return it == t.end() ? 0.0 : it->second;
}

// Runs the benchmarks, then `report` with their times.
inline int run(int argc, char** argv, const std::function<void(const Times&)>& report) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter.times);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

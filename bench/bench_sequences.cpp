// Sequences: 100,000 live sequences waiting game-time delays with 1% of
// them due per frame, against bare coroutine handles resumed in a plain
// loop: all 100,000 of them (what a frame costs when every sequence is
// looked at), and only the 1,000 that are due (the floor no scheduler gets
// under). The engine's cost per frame should not grow with the sequences
// that are not due: run at 10k, 100k and 1M waiting with 1,000 due, beside
// the bare resumes of 1,000 among 10k and 1M handles (what memory alone
// does to the same work).
//
// With --benchmark_repetitions the ratios use the medians.
#include <benchmark/benchmark.h>

#include "RatioReport.h"

#include <coroutine>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class Owner : public uw::Component {
    UW_COMPONENT(Owner)
public:
    int64_t resumes = 0;
    uw::Sequence Pulse(double first, double period) {
        co_await uw::wait_seconds(first);
        for (;;) {
            ++resumes;
            co_await uw::wait_seconds(period);
        }
    }
};
UW_DESCRIBE(Owner, uw::Component) { (void)d; }

// A bare coroutine that suspends forever; the baseline resumes handles.
struct Bare {
    struct promise_type {
        Bare get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> h;
};
Bare bare_loop(int64_t& counter) {
    for (;;) {
        ++counter;
        co_await std::suspend_always{};
    }
}

void BM_BareResume(benchmark::State& state) {
    const int64_t waiting = state.range(0);
    const int64_t due = state.range(1);
    int64_t counter = 0;
    std::vector<Bare> all;
    all.reserve(static_cast<size_t>(waiting));
    for (int64_t i = 0; i < waiting; ++i) all.push_back(bare_loop(counter));
    size_t next = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < due; ++i) {
            all[next].h.resume();
            next = (next + 1) % all.size();
        }
        benchmark::DoNotOptimize(counter);
    }
    for (auto& b : all) b.h.destroy();
    state.counters["due_per_frame"] = static_cast<double>(due);
}

void BM_EngineSequences(benchmark::State& state) {
    const int64_t waiting = state.range(0);
    const int64_t due = state.range(1);
    uw::EngineOptions options;
    options.frame_time = kFrame;
    uw::Engine engine(options);
    engine.scenes().add(0, "Bench", [](uw::Scene& s) {
        for (int i = 0; i < 100; ++i) s.create_object("O" + std::to_string(i)).add_component<Owner>();
    });
    engine.load_scene(0);
    engine.step();
    auto owners = engine.active_scene()->find_all<Owner>();
    // Every sequence waits the same number of frames between resumes,
    // spread evenly so that `due` of them are due in every frame.
    const int64_t frames_apart = waiting / due;
    const double period = static_cast<double>(frames_apart) * kFrame;
    for (int64_t i = 0; i < waiting; ++i) {
        const double first = period * static_cast<double>(i) / static_cast<double>(waiting);
        Owner* o = owners[static_cast<size_t>(i) % owners.size()];
        o->start_sequence(o->Pulse(first, period));
    }
    engine.run_frames(120);  // settle into the steady state
    for (auto _ : state) engine.step();
    state.counters["live"] = static_cast<double>(engine.scheduler().live_sequences());
    state.counters["due_per_frame"] = static_cast<double>(due);
}

BENCHMARK(BM_BareResume)->Args({100000, 100000})->Args({100000, 1000});
BENCHMARK(BM_BareResume)->Args({10000, 1000})->Args({1000000, 1000});
BENCHMARK(BM_EngineSequences)->Args({100000, 1000});
// The same 1000 due per frame with ten times fewer and ten times more
// waiting: the time per frame should stay flat.
BENCHMARK(BM_EngineSequences)->Args({10000, 1000})->Args({1000000, 1000});

}  // namespace

// The median of repeated runs when there is one, else the single run.
double median_or_run(const bench::Times& t, const std::string& name) {
    const double m = bench::time_of(t, name + "_median");
    return m > 0 ? m : bench::time_of(t, name);
}

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        const double all = median_or_run(t, "BM_BareResume/100000/100000");
        const double due = median_or_run(t, "BM_BareResume/100000/1000");
        const double eng = median_or_run(t, "BM_EngineSequences/100000/1000");
        if (all > 0 && eng > 0)
            std::printf("sequence ratio, engine frame / 100k bare resumes: %.2f (goal: at most 2)\n",
                        eng / all);
        if (due > 0 && eng > 0)
            std::printf("sequence ratio, engine frame / the 1k due as bare resumes: %.1f (goal: at most 4)\n",
                        eng / due);
        const double small = median_or_run(t, "BM_EngineSequences/10000/1000");
        const double big = median_or_run(t, "BM_EngineSequences/1000000/1000");
        if (small > 0 && big > 0)
            std::printf("1M waiting / 10k waiting, 1k due each: %.2f (flat is 1)\n", big / small);
        const double bare_small = median_or_run(t, "BM_BareResume/10000/1000");
        const double bare_big = median_or_run(t, "BM_BareResume/1000000/1000");
        if (bare_small > 0 && bare_big > 0)
            std::printf("the same for bare resumes, 1M handles / 10k handles: %.2f\n", bare_big / bare_small);
    });
}

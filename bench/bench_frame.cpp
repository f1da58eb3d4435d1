// Frame dispatch: one engine frame over 10,000 components with a trivial
// frame step, against a plain loop calling the same virtual function over a
// vector of the same components.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/Describe.h"
#include "platform/Engine.h"

namespace {

class Spinner : public uw::Component {
    UW_COMPONENT(Spinner)
public:
    int64_t turns = 0;
    void on_frame() override { ++turns; }
};
UW_DESCRIBE(Spinner, uw::Component) { (void)d; }

constexpr int kComponents = 10000;

void build(uw::Scene& s) {
    for (int i = 0; i < kComponents / 10; ++i) {
        auto& o = s.create_object("O" + std::to_string(i));
        for (int j = 0; j < 10; ++j) o.add_component<Spinner>();
    }
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    uw::Engine engine;
    engine.scenes().add(0, "Bench", build);
    engine.load_scene(0);
    engine.step();
    std::vector<uw::Component*> all;
    for (auto* s : engine.active_scene()->find_all<Spinner>()) all.push_back(s);
    for (auto _ : state) {
        for (uw::Component* c : all) c->on_frame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_EngineFrame(benchmark::State& state) {
    uw::Engine engine;
    engine.scenes().add(0, "Bench", build);
    engine.load_scene(0);
    engine.step();
    for (auto _ : state) {
        engine.step();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}

BENCHMARK(BM_PlainVirtualLoop);
BENCHMARK(BM_EngineFrame);

// Prints the ratio of the two, so a reader gets the figure the goal is
// stated in.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_name.function_name == "BM_PlainVirtualLoop") base_ = r.GetAdjustedRealTime();
            if (r.run_name.function_name == "BM_EngineFrame") engine_ = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (base_ > 0 && engine_ > 0)
            std::printf("frame dispatch ratio (engine frame / plain loop): %.2f (goal: at most 1.5)\n",
                        engine_ / base_);
    }

private:
    double base_ = 0, engine_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

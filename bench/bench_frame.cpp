// Frame dispatch: one engine frame over 10,000 components with a trivial
// frame step, against a plain loop calling the same virtual function over a
// vector of the same components.
#include <benchmark/benchmark.h>

#include "RatioReport.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"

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

}  // namespace

// The median of repeated runs when there is one (--benchmark_repetitions),
// else the single run.
double median_or_run(const bench::Times& t, const std::string& name) {
    const double m = bench::time_of(t, name + "_median");
    return m > 0 ? m : bench::time_of(t, name);
}

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        const double base = median_or_run(t, "BM_PlainVirtualLoop"), eng = median_or_run(t, "BM_EngineFrame");
        if (base > 0 && eng > 0)
            std::printf("frame dispatch ratio (engine frame / plain loop): %.2f (goal: at most 1.5)\n",
                        eng / base);
    });
}

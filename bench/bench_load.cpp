// A mission load: the mission scene built, activated and through its first
// frame, as the menus leave it (mission 1). Cold: a new engine, as a new run
// of the program is, with the city's navigation bake already kept on disk;
// warm: the same engine loading the scene again, the bake in memory. Also a
// cold load with nowhere to keep bakes (it bakes), for the difference the
// cache makes. Each timed by hand; the engine's own making is left out.

#include <benchmark/benchmark.h>

#include "RatioReport.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/autoplay/Autoplay.h"
#include "content/Content.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/nav/Navigation.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameManager.h"
#include "profile/SceneIndex.h"
#include "profile/TestHooks.h"

namespace {

using Clock = std::chrono::steady_clock;

// A folder of this run's own for the bakes, gone with it.
const std::string& cache_dir() {
    static const std::string dir = [] {
        const auto path =
            std::filesystem::temp_directory_path() / ("uw-bench-load-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return dir;
}

struct Game {
    uw::Engine engine{{1, autoplay::kFrameTime, 0.5}};

    explicit Game(bool cache) {
        engine.install<uw::SettingsStore>(std::make_unique<uw::MemoryStore>());
        forget_profile_singletons_for_tests();
        LevelManager::Instance.reset();
        register_content(engine);
        engine.service<uw::Navigation>().set_cache_dir(cache ? cache_dir() : std::string());
    }
    ~Game() { forget_profile_singletons_for_tests(); }
    // The mission scene's load and first frame, in seconds.
    double load_mission() {
        GameManager::Instance().CurrentLevel = 1;
        const auto t0 = Clock::now();
        engine.load_scene(scene_index::kMission);
        engine.step();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }
    void leave() {
        engine.load_scene(scene_index::kMainMenu);
        engine.step();
    }
};

void BM_MissionLoadWarm(benchmark::State& state) {
    Game g(true);
    g.load_mission();
    g.leave();
    for (auto _ : state) {
        state.SetIterationTime(g.load_mission());
        g.leave();
    }
}

void BM_MissionLoadColdCached(benchmark::State& state) {
    {
        Game first(true);  // the bake on disk, as an earlier run left it
        first.load_mission();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<Game>(true);
        state.ResumeTiming();
        state.SetIterationTime(g->load_mission());
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}

void BM_MissionLoadColdBaking(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<Game>(false);
        state.ResumeTiming();
        state.SetIterationTime(g->load_mission());
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_MissionLoadWarm)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionLoadColdCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionLoadColdBaking)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const int status = bench::run(argc, argv, [](const bench::Times& t) {
        auto time = [&](const std::string& name) {
            const double m = bench::time_of(t, name + "/manual_time_median");
            return m > 0 ? m : bench::time_of(t, name + "/manual_time");
        };
        const double warm = time("BM_MissionLoadWarm");
        const double cached = time("BM_MissionLoadColdCached");
        const double baking = time("BM_MissionLoadColdBaking");
        if (warm > 0 && cached > 0)
            std::printf("a cold mission load with the bake on disk / a warm one: %.2f (goal: at most 2)\n",
                        cached / warm);
        if (warm > 0 && baking > 0)
            std::printf("a cold mission load that bakes / a warm one: %.2f\n", baking / warm);
    });
    std::error_code ec;
    std::filesystem::remove_all(cache_dir(), ec);
    return status;
}

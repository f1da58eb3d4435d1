// One frame of the mission scene as a mission plays it: the city with its
// buildings, walls and props, the traffic driving its streets around the
// player's camera, the parked cars and motorbikes, and the player walking a
// square on the pavements of the Bank Quarter. Against the same frame with
// the traffic, the vehicles and the city's colliders stripped (the ground
// alone left), in the same run. The frames are those the bot plays at.

#include <benchmark/benchmark.h>

#include "RatioReport.h"

#include <cstdio>
#include <memory>

#include "app/autoplay/Autoplay.h"
#include "content/Content.h"
#include "content/MissionScene.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/store/SettingsStore.h"
#include "profile/SceneIndex.h"
#include "profile/TestHooks.h"

namespace {

// The Bank Quarter, in the middle of the city: traffic all round.
constexpr int kMission = 5;

struct Mission {
    uw::Engine engine{{1, autoplay::kFrameTime, 0.5}};
    int frame = 0;

    explicit Mission(bool city) {
        engine.install<uw::SettingsStore>(std::make_unique<uw::MemoryStore>());
        forget_profile_singletons_for_tests();
        LevelManager::Instance.reset();
        register_content(engine);
        if (!city)
            engine.scenes().add(scene_index::kMission, "Mission", [](uw::Scene& s) {
                build_mission_scene(s);
                for (const char* path : {"City/Buildings", "City/Yards", "City/CityWall", "City/Traffic",
                                         "Vehicles", "Players/Camera/TrafficSpawner"})
                    if (uw::GameObject* o = s.find_path(path)) o->set_active(false);
            });
        GameManager::Instance().CurrentLevel = kMission;
        engine.load_scene(scene_index::kMission);
        engine.step();
        LevelManager::Instance->HideInstruction();
        // Placed, and the traffic out on the streets, before the clock starts.
        engine.run_for(5);
    }
    ~Mission() { forget_profile_singletons_for_tests(); }

    void step() {
        // Round a square of pavements, a side every 8 s.
        const int side = (frame++ / static_cast<int>(8 / autoplay::kFrameTime)) % 4;
        const float x[] = {0, 1, 0, -1}, y[] = {1, 0, -1, 0};
        auto& input = engine.service<uw::Input>();
        input.set_axis(uw::Input::kHorizontal, x[side]);
        input.set_axis(uw::Input::kVertical, y[side]);
        engine.step();
    }
};

void BM_MissionFrameBare(benchmark::State& state) {
    Mission m(false);
    for (auto _ : state) m.step();
    state.counters["colliders"] = double(m.engine.service<uw::PhysicsWorld>().collider_count());
}

void BM_MissionFrameCity(benchmark::State& state) {
    Mission m(true);
    for (auto _ : state) m.step();
    state.counters["colliders"] = double(m.engine.service<uw::PhysicsWorld>().collider_count());
}
BENCHMARK(BM_MissionFrameBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MissionFrameCity)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        const double bare = bench::time_of(t, "BM_MissionFrameBare");
        const double full = bench::time_of(t, "BM_MissionFrameCity");
        if (bare > 0 && full > 0)
            std::printf(
                "mission frame of %.4f s: with the city and its traffic / stripped = %.2f; %.0f times real "
                "time "
                "with the city\n",
                autoplay::kFrameTime, full / bare, autoplay::kFrameTime * 1e6 / full);
    });
}

// Drawing one screen of a mission in terminal play (the map, the HUD, what
// a touch could reach, the notices) against one engine frame of the same
// scene; and what a window reads of the game for one picture (the
// interface laid out, the HUD, whom the crosshair is on), which it then
// hands to the GPU. The mission scene of mission 1, with a city block built
// around the player: 300 colliders (buildings, zones, lamp posts, bollards)
// and 50 people walking among them. Goal: drawing costs no more than the
// frame.

#include <benchmark/benchmark.h>

#include "RatioReport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/terminal/Grid.h"
#include "app/terminal/Session.h"
#include "app/window/WindowSession.h"
#include "content/Content.h"
#include "content/kit/Looks.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/SphereCollider.h"
#include "platform/store/SettingsStore.h"
#include "profile/TestHooks.h"

namespace {

constexpr int kColliders = 300;
constexpr int kWalkers = 50;
constexpr int kWidth = 120;
constexpr int kHeight = 40;

struct Mission {
    uw::Engine engine;
    std::unique_ptr<terminal::Session> session;
    std::vector<uw::Character*> walkers;
    terminal::Grid grid{kWidth, kHeight};
    int frames = 0;

    Mission() {
        forget_profile_singletons_for_tests();
        engine.install<uw::SettingsStore>(std::make_unique<uw::MemoryStore>());
        register_content(engine);
        engine.load_scene(4);
        engine.run_for(1);
        build_block();
        // Past the briefing, into the mission.
        if (LevelManager* m = LevelManager::Instance.get()) m->HideInstruction();
        session = std::make_unique<terminal::Session>(engine);
        engine.run_for(1);
        session->draw(grid);
    }
    ~Mission() {
        session.reset();
        forget_profile_singletons_for_tests();
    }

    void build_block() {
        uw::Scene& s = *engine.active_scene();
        const uw::Vec3 centre{-40, 0, 0};  // mission 1's spawn point
        uw::Random r(7);
        uw::GameObject& block = s.create_object("Block");
        for (int i = 0; i < kColliders; ++i) {
            auto& o = s.create_object("Thing" + std::to_string(i), &block);
            o.transform().set_position(centre + uw::Vec3{r.range(-60.0f, 60.0f), 0, r.range(-40.0f, 40.0f)});
            switch (i % 4) {
                case 0:
                    o.add_component<uw::BoxCollider>().size = {r.range(4.0f, 10.0f), 12,
                                                               r.range(4.0f, 10.0f)};
                    o.transform().set_euler_angles({0, r.range(0.0f, 90.0f), 0});
                    break;
                case 1: {
                    auto& b = o.add_component<uw::BoxCollider>();
                    b.size = {4, 3, 4};
                    b.is_trigger = true;
                    break;
                }
                case 2:
                    o.add_component<uw::CapsuleCollider>().radius = 0.15f;
                    break;
                default: {
                    auto& sp = o.add_component<uw::SphereCollider>();
                    sp.radius = r.range(0.3f, 2.0f);
                }
            }
        }
        for (int i = 0; i < kWalkers; ++i) {
            auto& o = s.create_object("Walker" + std::to_string(i), &block);
            o.transform().set_position(centre + uw::Vec3{r.range(-50.0f, 50.0f), 0, r.range(-30.0f, 30.0f)});
            o.transform().set_euler_angles({0, r.range(0.0f, 360.0f), 0});
            o.add_component<uw::CharacterController>();
            o.add_component<uw::CharacterHealth>();
            kit::looks::figure(o, kit::looks::Figure::Civilian);
            auto& c = o.add_component<uw::Character>();
            c.player_controlled = false;
            walkers.push_back(&c);
        }
    }

    // Frames 0 to 119 give 119 / 120 = 0, so forward; 120 to 239 give 1, so back; 240 turns
    // forward again. The input is set before the engine steps, so that step can use it.
    void step() {
        // Two seconds one way, two seconds back: the crowd stays in view.
        const float way = (frames++ / 120) % 2 ? -1.0f : 1.0f;
        for (uw::Character* w : walkers) w->move_input = {0, way};
        engine.step();
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Mission m;
    for (auto _ : state) m.step();
}

void BM_DrawMissionScreen(benchmark::State& state) {
    Mission m;
    for (auto _ : state) {
        // The scene moves on between draws with the clock stopped, so each draw gets a new frame
        // but only the drawing is counted.
        state.PauseTiming();
        m.step();
        state.ResumeTiming();
        m.session->draw(m.grid);
        // Using the middle cell, (60, 20), keeps the compiler from treating the drawn grid as
        // unused.
        benchmark::DoNotOptimize(m.grid.at(kWidth / 2, kHeight / 2));
    }
}

void BM_WindowLook(benchmark::State& state) {
    Mission m;
    window::WindowSession window(m.engine);
    for (auto _ : state) {
        state.PauseTiming();
        m.step();
        state.ResumeTiming();
        window.look(1280, 720);
        benchmark::DoNotOptimize(window.layout().nodes().size());
    }
}

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawMissionScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowLook)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        const double frame = bench::time_of(t, "BM_EngineFrame"),
                     draw = bench::time_of(t, "BM_DrawMissionScreen");
        if (frame > 0 && draw > 0)
            std::printf("one mission screen of %d x %d cells / one engine frame of the same scene = %.2f\n",
                        kWidth, kHeight, draw / frame);
        if (const double look = bench::time_of(t, "BM_WindowLook"); frame > 0 && look > 0)
            std::printf("a window's look at the mission for one picture / one engine frame = %.2f\n",
                        look / frame);
    });
}

// The 3D view's cost, drawn off screen at 1280 x 720 and read back, as a
// recording takes its frames: a mission frame (mission 2 through the
// follow camera, the city round it) against an empty frame (sky alone);
// the same mission with 5,000 more things behind the camera against none
// (goal: at most 1.2 times, the frustum keeps them from costing anything);
// and the draws a frame takes with 100 and with 5,000 things in view
// (goal: the same count, the things drawn instanced).

#include <benchmark/benchmark.h>

#include "RatioReport.h"

#include <cstdio>
#include <memory>
#include <string>

#include "content/Content.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/Renderer.h"
#include "platform/store/SettingsStore.h"
#include "platform/view/Camera.h"
#include "platform/view/Look.h"
#include "profile/GameManager.h"
#include "profile/TestHooks.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kMany = 5000;

struct Gl {
    std::unique_ptr<uw::render::OffscreenContext> context;
    std::unique_ptr<uw::render::Renderer> renderer;  // goes first, while its context is current
    std::string error;

    Gl() {
        context = uw::render::OffscreenContext::open(kWidth, kHeight, error);
        if (!context) return;
        renderer = std::make_unique<uw::render::Renderer>();
        if (!renderer->init(error)) renderer.reset();
    }
    bool ready() const { return renderer != nullptr; }
    void frame(const uw::Scene& scene) {
        renderer->draw(scene, context->target());
        benchmark::DoNotOptimize(context->read_pixels().rgba.data());
    }
};

// Mission 2 two seconds in, its briefing closed, the player on the
// pavement at the start, the follow camera behind.
struct Mission {
    uw::Engine engine;

    Mission() {
        forget_profile_singletons_for_tests();
        engine.install<uw::SettingsStore>(std::make_unique<uw::MemoryStore>());
        register_content(engine);
        GameManager::Instance().CurrentLevel = 2;
        engine.load_scene(4);
        engine.run_for(1);
        if (LevelManager* m = LevelManager::Instance.get()) m->HideInstruction();
        engine.run_for(2);
    }
    ~Mission() { forget_profile_singletons_for_tests(); }

    const uw::Scene& scene() const { return *engine.active_scene(); }

    // `n` small things (a crate and a ball on it) in a grid `from` to
    // `from + depth` metres along the camera's view (negative: behind it).
    void add_things(int n, float from, float depth) {
        const uw::Camera* camera = uw::Camera::main();
        const uw::Vec3 eye = camera->transform().position();
        uw::Vec3 ahead = camera->transform().forward();
        ahead.y = 0;
        ahead = ahead.normalized();
        const uw::Vec3 side = uw::cross(uw::Vec3::up(), ahead);
        const int across = 50;
        uw::Scene& s = *engine.active_scene();
        for (int i = 0; i < n; ++i) {
            const float along =
                from + depth * static_cast<float>(i / across) / static_cast<float>(n / across + 1);
            const float aside = (static_cast<float>(i % across) / across - 0.5f) * 0.5f * std::abs(along);
            uw::GameObject& o = s.create_object("Thing" + std::to_string(i));
            o.transform().set_position(uw::Vec3{eye.x, 0, eye.z} + ahead * along + side * aside);
            auto& look = o.add_component<uw::Look>();
            look.add(uw::Primitive::Box, {0, 0.2f, 0}, {0.4f, 0.4f, 0.4f}, {0.6f, 0.45f, 0.25f});
            look.add(uw::Primitive::Sphere, {0, 0.55f, 0}, {0.3f, 0.3f, 0.3f}, {0.8f, 0.8f, 0.85f});
        }
    }
};

struct Counts {
    int hundred = -1, many = -1;
    std::string renderer;
} counts;

void BM_EmptyFrame(benchmark::State& state) {
    Gl gl;
    if (!gl.ready()) {
        state.SkipWithError(("no GL: " + gl.error).c_str());
        return;
    }
    uw::Engine engine;
    uw::Scene& scene = engine.run_scene(std::make_unique<uw::Scene>(0, "Empty"));
    uw::GameObject& eye = scene.create_object("Camera");
    eye.set_tag(uw::Camera::kMainCameraTag);
    eye.transform().set_position({0, 1.5f, 0});
    eye.add_component<uw::Camera>();
    counts.renderer = gl.context->renderer_name();
    for (auto _ : state) gl.frame(scene);
}

void BM_MissionFrame(benchmark::State& state) {
    Gl gl;
    if (!gl.ready()) {
        state.SkipWithError(("no GL: " + gl.error).c_str());
        return;
    }
    Mission m;
    if (state.range(0) > 0) m.add_things(static_cast<int>(state.range(0)), -5, -60);
    for (auto _ : state) gl.frame(m.scene());
    state.counters["draw_calls"] = gl.renderer->stats().draw_calls;
    state.counters["culled"] = gl.renderer->stats().culled;
}

void BM_MissionFrameWithThingsInView(benchmark::State& state) {
    Gl gl;
    if (!gl.ready()) {
        state.SkipWithError(("no GL: " + gl.error).c_str());
        return;
    }
    Mission m;
    const int n = static_cast<int>(state.range(0));
    m.add_things(n, 6, 30);
    for (auto _ : state) gl.frame(m.scene());
    state.counters["draw_calls"] = gl.renderer->stats().draw_calls;
    state.counters["instances"] = gl.renderer->stats().instances;
    (n == kMany ? counts.many : counts.hundred) = gl.renderer->stats().draw_calls;
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionFrame)->Arg(0)->Arg(kMany)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionFrameWithThingsInView)->Arg(100)->Arg(kMany)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        const double empty = bench::time_of(t, "BM_EmptyFrame"),
                     mission = bench::time_of(t, "BM_MissionFrame/0"),
                     behind = bench::time_of(t, "BM_MissionFrame/5000");
        if (!counts.renderer.empty()) std::printf("GL renderer: %s\n", counts.renderer.c_str());
        if (empty > 0 && mission > 0)
            std::printf("a mission frame / an empty frame, %d x %d read back = %.2f\n", kWidth, kHeight,
                        mission / empty);
        if (mission > 0 && behind > 0)
            std::printf(
                "the mission with %d more things behind the camera / without them = %.2f (goal: at most "
                "1.2)\n",
                kMany, behind / mission);
        if (counts.hundred >= 0 && counts.many >= 0)
            std::printf("draw calls a frame with 100 things in view: %d, with %d: %d (goal: the same)\n",
                        counts.hundred, kMany, counts.many);
    });
}

// Crowds: N gunmen in a fight round the player, N civilians walking
// between their points among each other, and N traffic cars driving their
// lanes, at N = 10, 100, 1,000 and 3,000 (the traffic at 10,000 too), all
// at the same density, so that each has as many neighbours whatever N is.
// The figure is the time per entity: a frame, a load of the scene, its
// teardown. What each entity does should cost the same however many there
// are: the per-entity time at 3,000 against that at 10 is the ratio the
// goals are stated in (a frame: at most 2; a load or teardown, against
// that at 100: at most 1.5).

#include <benchmark/benchmark.h>

#include "RatioReport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "combat/AutoAimScript.h"
#include "combat/AutoHeadAimScript.h"
#include "combat/CombatRules.h"
#include "content/SceneKit.h"
#include "content/kit/Civilians.h"
#include "content/kit/Gunman.h"
#include "content/kit/Vehicles.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/LayerManager.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "profile/ProfileRules.h"
#include "profile/TestHooks.h"

namespace {

using uw::Vec3;

constexpr double kFrame = 1.0 / 30;  // as the bot plays
constexpr int kCrowdScene = 0, kEmptyScene = 1;

enum class Kind { Gunmen, Civilians, Traffic };

// Square of n places `spacing` apart, round the origin.
std::vector<Vec3> square(int n, float spacing) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    std::vector<Vec3> out;
    for (int i = 0; i < n; ++i) {
        const float x = (static_cast<float>(i % side) - (side - 1) * 0.5f) * spacing;
        const float z = (static_cast<float>(i / side) - (side - 1) * 0.5f) * spacing;
        out.push_back({x, 0, z});
    }
    return out;
}

// The ground; walkable (a navigation mesh baked from it) for those who
// walk on agents.
void ground(uw::Scene& s, float half, bool walkable = false) {
    uw::GameObject& g = kit::object(s, nullptr, "Ground", {0, -0.5f, 0});
    g.add_component<uw::BoxCollider>().size = {2 * half + 20, 1, 2 * half + 20};
    if (walkable) g.add_component<uw::NavMeshSource>();
}

// The player stands in the middle, tough enough to outlast any fight.
uw::GameObject& player(uw::Scene& s) {
    uw::GameObject& p = kit::object(s, nullptr, "Player", {}, "Player");
    p.add_component<uw::CharacterController>();
    p.add_component<uw::CharacterHealth>().max_health = 1e9f;
    return p;
}

// The aiming aids, on the HUD's canvas, as the mission scene has them:
// before the missions' people.
void hud(uw::Scene& s) {
    uw::GameObject& canvas = kit::object(s, nullptr, "Canvas");
    canvas.add_component<AutoAimScript>();
    canvas.add_component<AutoHeadAimScript>();
}

// Gunmen 5 m apart, each engaging the player where it stands; those within
// reach fire.
void gunmen(uw::Scene& s, int n) {
    const std::vector<Vec3> at = square(n, 5);
    ground(s, std::fabs(at.front().x) + 30);
    kit::object(s, nullptr, "Layers").add_component<uw::LayerManager>();
    kit::Stage stage;
    stage.characters = {&player(s)};
    hud(s);
    uw::GameObject& crowd = kit::object(s, nullptr, "Gunmen");
    for (int i = 0; i < n; ++i) {
        kit::GunmanOptions o;
        o.name = "Gunman" + std::to_string(i);
        o.where = {at[static_cast<size_t>(i)] + Vec3{2.5f, 0, 2.5f}, 0};
        o.on_map = false;
        kit::gunman(s, &crowd, stage, o);
    }
}

// Civilians 4 m apart on a lattice of points 8 m apart, each walking
// between the two points beside it, so that they keep meeting.
void civilians(uw::Scene& s, int n) {
    const std::vector<Vec3> at = square(n, 4);
    const float half = std::fabs(at.front().x) + 8;
    ground(s, half, true);
    kit::Stage stage;
    stage.characters = {&player(s)};
    hud(s);
    uw::GameObject& crowd = kit::object(s, nullptr, "Civilians");
    const int across = static_cast<int>(2 * half / 8) + 1;
    std::vector<uw::GameObject*> points;
    for (int j = 0; j < across; ++j)
        for (int i = 0; i < across; ++i)
            points.push_back(&kit::civilian_point(
                s, &crowd, "Point" + std::to_string(points.size()),
                {-half + 8 * static_cast<float>(i), 0, -half + 8 * static_cast<float>(j)}, {1.5f, 3, 1.5f}));
    for (int k = 0; k < n; ++k) {
        const Vec3 p = at[static_cast<size_t>(k)] + Vec3{1, 0, 1};
        const int i = std::min(across - 2, static_cast<int>((p.x + half) / 8));
        const int j = std::min(across - 1, static_cast<int>((p.z + half + 4) / 8));
        kit::CivilianOptions o;
        o.name = "Civilian" + std::to_string(k);
        o.where = {p, 0};
        const size_t first = static_cast<size_t>(j) * static_cast<size_t>(across) + static_cast<size_t>(i);
        o.points = {points[first], points[first + 1]};
        kit::civilian(s, &crowd, stage, o);
    }
}

// Cars 25 m apart on loops of two 1 km lanes 4 m apart, the loops 20 m
// apart: the town grows with the fleet.
void traffic(uw::Scene& s, int n) {
    constexpr float kLength = 1000, kGap = 25, kApart = 20;
    const int per_loop = static_cast<int>(2 * kLength / kGap);
    const int loops = (n + per_loop - 1) / per_loop;
    ground(s, std::max(kLength / 2, kApart * static_cast<float>(loops) / 2) + 10);
    uw::GameObject& roads = kit::object(s, nullptr, "Roads");
    std::vector<uw::TrafficLane*> lanes;
    for (int l = 0; l < loops; ++l) {
        const float z = (static_cast<float>(l) - (loops - 1) * 0.5f) * kApart;
        auto& lane = kit::object(s, &roads, "Loop" + std::to_string(l)).add_component<uw::TrafficLane>();
        lane.loop = true;
        lane.points = {{-kLength / 2, 0, z - 2},
                       {kLength / 2, 0, z - 2},
                       {kLength / 2, 0, z + 2},
                       {-kLength / 2, 0, z + 2}};
        lanes.push_back(&lane);
    }
    uw::GameObject& fleet = kit::object(s, nullptr, "Traffic");
    for (int i = 0; i < n; ++i) {
        uw::GameObject& o = kit::object(s, &fleet, "Car" + std::to_string(i));
        auto& car = kit::traffic_car(o);
        car.place(*lanes[static_cast<size_t>(i / per_loop)], kGap * static_cast<float>(i % per_loop));
    }
}

struct Crowd {
    uw::Engine engine{{1, kFrame, 0.5}};

    Crowd(Kind kind, int n) {
        engine.install<uw::SettingsStore>(std::make_unique<uw::MemoryStore>());
        forget_profile_singletons_for_tests();
        LevelManager::Instance.reset();
        install_profile_rules(engine);
        install_combat_rules(engine);
        Preferences::Instance().set_CurrentPlayer(1);
        GameManager::Instance().isGameStart = true;
        engine.scenes().add(kCrowdScene, "Crowd", [kind, n](uw::Scene& s) {
            if (kind == Kind::Gunmen) gunmen(s, n);
            if (kind == Kind::Civilians) civilians(s, n);
            if (kind == Kind::Traffic) traffic(s, n);
        });
        engine.scenes().add(kEmptyScene, "Empty", [](uw::Scene&) {});
    }
    ~Crowd() { forget_profile_singletons_for_tests(); }
    void load() {
        engine.load_scene(kCrowdScene);
        engine.step();
    }
    void unload() {
        engine.load_scene(kEmptyScene);
        engine.step();
    }
};

void frames(benchmark::State& state, Kind kind) {
    const int n = static_cast<int>(state.range(0));
    Crowd c(kind, n);
    c.load();
    c.engine.run_for(3);  // under way, the fight started
    for (auto _ : state) c.engine.step();
    state.counters["us_per_entity"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The load (the scene built, activated and through its first frame) or the
// teardown (the scene replaced by an empty one), timed by hand, the other
// half of each round trip left out.
void loads(benchmark::State& state, Kind kind, bool teardown) {
    const int n = static_cast<int>(state.range(0));
    Crowd c(kind, n);
    // Its navigation mesh baked once, as a scene loaded again finds it.
    c.load();
    c.unload();
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        c.load();
        const auto t1 = Clock::now();
        c.unload();
        const auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(teardown ? t2 - t1 : t1 - t0).count());
    }
    state.counters["us_per_entity"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GunmenFrame(benchmark::State& s) { frames(s, Kind::Gunmen); }
void BM_CiviliansFrame(benchmark::State& s) { frames(s, Kind::Civilians); }
void BM_TrafficFrame(benchmark::State& s) { frames(s, Kind::Traffic); }
void BM_GunmenLoad(benchmark::State& s) { loads(s, Kind::Gunmen, false); }
void BM_GunmenTeardown(benchmark::State& s) { loads(s, Kind::Gunmen, true); }
void BM_CiviliansLoad(benchmark::State& s) { loads(s, Kind::Civilians, false); }
void BM_CiviliansTeardown(benchmark::State& s) { loads(s, Kind::Civilians, true); }
void BM_TrafficLoad(benchmark::State& s) { loads(s, Kind::Traffic, false); }
void BM_TrafficTeardown(benchmark::State& s) { loads(s, Kind::Traffic, true); }

const std::vector<int64_t> kCounts = {10, 100, 1000, 3000};
void counts(benchmark::internal::Benchmark* b) {
    for (int64_t n : kCounts) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}
void fleet_counts(benchmark::internal::Benchmark* b) {
    counts(b);
    b->Arg(10000);
}

BENCHMARK(BM_GunmenFrame)->Apply(counts);
BENCHMARK(BM_CiviliansFrame)->Apply(counts);
BENCHMARK(BM_TrafficFrame)->Apply(fleet_counts);
BENCHMARK(BM_GunmenLoad)->Apply(counts)->UseManualTime();
BENCHMARK(BM_GunmenTeardown)->Apply(counts)->UseManualTime();
BENCHMARK(BM_CiviliansLoad)->Apply(counts)->UseManualTime();
BENCHMARK(BM_CiviliansTeardown)->Apply(counts)->UseManualTime();
BENCHMARK(BM_TrafficLoad)->Apply(fleet_counts)->UseManualTime();
BENCHMARK(BM_TrafficTeardown)->Apply(fleet_counts)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        auto per = [&](const std::string& name, int64_t n) {
            const std::string run = name + "/" + std::to_string(n);
            const double time = std::max(bench::time_of(t, run), bench::time_of(t, run + "/manual_time"));
            return time / static_cast<double>(n);
        };
        auto ratio = [&](const char* what, const std::string& name, int64_t small, int64_t big, double goal) {
            const double a = per(name, small), b = per(name, big);
            if (a > 0 && b > 0)
                std::printf("%s: %.2f us an entity at %lld, %.2f at %lld: %.2f (goal: at most %.1f)\n", what,
                            a, static_cast<long long>(small), b, static_cast<long long>(big), b / a, goal);
        };
        ratio("gunmen, a frame", "BM_GunmenFrame", 10, 3000, 2);
        ratio("civilians, a frame", "BM_CiviliansFrame", 10, 3000, 2);
        ratio("traffic, a frame", "BM_TrafficFrame", 10, 3000, 2);
        ratio("traffic, a frame", "BM_TrafficFrame", 10, 10000, 2);
        ratio("gunmen, a load", "BM_GunmenLoad", 100, 3000, 1.5);
        ratio("gunmen, a teardown", "BM_GunmenTeardown", 100, 3000, 1.5);
        ratio("civilians, a load", "BM_CiviliansLoad", 100, 3000, 1.5);
        ratio("civilians, a teardown", "BM_CiviliansTeardown", 100, 3000, 1.5);
        ratio("traffic, a load", "BM_TrafficLoad", 100, 3000, 1.5);
        ratio("traffic, a teardown", "BM_TrafficTeardown", 100, 3000, 1.5);
    });
}

// One physics step of a city block: 300 colliders (buildings, kerbs, lamp
// posts, trigger zones, the ground) and 50 characters walking among them,
// each moved by its controller. The grid broad phase against the brute
// force that tests every pair, in the same run.
//
// And one physics step of 100 bodies driving about a yard, among 100 and
// among 5,000 colliders that stand far away (the rest of the city): what
// stands far off should cost nothing.

#include <benchmark/benchmark.h>

#include "RatioReport.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace {

constexpr int kColliders = 300;
constexpr int kCharacters = 50;

struct City {
    uw::Engine engine;
    std::vector<uw::CharacterController*> walkers;
    std::vector<uw::Vec3> headings;

    explicit City(uw::PhysicsWorld::BroadPhase broad) {
        auto scene = std::make_unique<uw::Scene>(0, "City");
        uw::Random r(7);
        auto& ground = scene->create_object("Ground");
        ground.transform().set_position({0, -0.5f, 0});
        ground.add_component<uw::BoxCollider>().size = {400, 1, 400};
        for (int i = 1; i < kColliders; ++i) {
            auto& o = scene->create_object("Thing" + std::to_string(i));
            o.transform().set_position({r.range(-150.0f, 150.0f), 0, r.range(-150.0f, 150.0f)});
            switch (i % 4) {
                case 0: {  // a building
                    o.add_component<uw::BoxCollider>().size = {r.range(6.0f, 14.0f), 12,
                                                               r.range(6.0f, 14.0f)};
                    o.transform().set_euler_angles({0, r.range(0.0f, 90.0f), 0});
                    break;
                }
                case 1: {  // a zone: a pickup, a finish point, a story trigger
                    auto& b = o.add_component<uw::BoxCollider>();
                    b.size = {4, 3, 4};
                    b.is_trigger = true;
                    break;
                }
                case 2:
                    o.add_component<uw::CapsuleCollider>().radius = 0.15f;
                    break;  // a lamp post
                default: {
                    auto& s = o.add_component<uw::SphereCollider>();  // a bollard, a turret's range
                    s.radius = r.range(0.3f, 6.0f);
                    s.is_trigger = s.radius > 3;
                }
            }
        }
        for (int i = 0; i < kCharacters; ++i) {
            auto& o = scene->create_object("Walker" + std::to_string(i));
            o.transform().set_position({r.range(-140.0f, 140.0f), 0, r.range(-140.0f, 140.0f)});
            walkers.push_back(&o.add_component<uw::CharacterController>());
            headings.push_back(uw::Quat::from_euler(0, r.range(0.0f, 360.0f), 0) * uw::Vec3{0, 0, 0.08f});
        }
        engine.run_scene(std::move(scene));
        engine.service<uw::PhysicsWorld>().set_broad_phase(broad);
    }

    void step(int n) {
        // Walk four metres one way, then back: the crowd stays in the block.
        const float sign = (n / 50) % 2 ? -1.0f : 1.0f;
        for (size_t i = 0; i < walkers.size(); ++i)
            walkers[i]->move(headings[i] * sign + uw::Vec3{0, -0.05f, 0});
        engine.service<uw::PhysicsWorld>().on_physics_simulate(uw::Engine::fixed_delta_time());
    }
};

void step_with(benchmark::State& state, uw::PhysicsWorld::BroadPhase broad) {
    City city(broad);
    int n = 0;
    for (auto _ : state) city.step(n++);
    state.counters["narrow_tests"] = double(city.engine.service<uw::PhysicsWorld>().last_narrow_tests());
}

void BM_StepAllPairs(benchmark::State& state) { step_with(state, uw::PhysicsWorld::BroadPhase::AllPairs); }
void BM_StepGrid(benchmark::State& state) { step_with(state, uw::PhysicsWorld::BroadPhase::Grid); }
BENCHMARK(BM_StepAllPairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepGrid)->Unit(benchmark::kMicrosecond);

constexpr int kBodies = 100;

struct Yard {
    uw::Engine engine;
    std::vector<uw::Rigidbody*> bodies;
    std::vector<uw::Vec3> headings;

    explicit Yard(int far_colliders) {
        auto scene = std::make_unique<uw::Scene>(0, "Yard");
        uw::Random r(11);
        auto& ground = scene->create_object("Ground");
        ground.transform().set_position({0, -0.5f, 0});
        ground.add_component<uw::BoxCollider>().size = {80, 1, 80};
        // The rest of the city, 300 m to 3 km away: buildings, posts, zones.
        for (int i = 0; i < far_colliders; ++i) {
            auto& o = scene->create_object("Far" + std::to_string(i));
            const uw::Vec3 away =
                uw::Quat::from_euler(0, r.range(0.0f, 360.0f), 0) * uw::Vec3{0, 0, r.range(300.0f, 3000.0f)};
            o.transform().set_position(away);
            switch (i % 3) {
                case 0:
                    o.add_component<uw::BoxCollider>().size = {r.range(4.0f, 12.0f), 10,
                                                               r.range(4.0f, 12.0f)};
                    break;
                case 1:
                    o.add_component<uw::CapsuleCollider>().radius = 0.2f;
                    break;
                default: {
                    auto& zone = o.add_component<uw::SphereCollider>();
                    zone.radius = r.range(1.0f, 5.0f);
                    zone.is_trigger = true;
                }
            }
        }
        // Cars and crates in the yard, each driven by its velocity.
        for (int i = 0; i < kBodies; ++i) {
            auto& o = scene->create_object("Body" + std::to_string(i));
            o.transform().set_position({r.range(-35.0f, 35.0f), 0.6f, r.range(-35.0f, 35.0f)});
            if (i % 2)
                o.add_component<uw::BoxCollider>().size = {1.8f, 1.2f, 4};
            else
                o.add_component<uw::SphereCollider>().radius = 0.5f;
            bodies.push_back(&o.add_component<uw::Rigidbody>());
            headings.push_back(uw::Quat::from_euler(0, r.range(0.0f, 360.0f), 0) * uw::Vec3{0, 0, 6});
        }
        engine.run_scene(std::move(scene));
    }

    void step(int n) {
        // Drive one way for two seconds, then back: the traffic stays in the yard.
        const float sign = (n / 100) % 2 ? -1.0f : 1.0f;
        for (size_t i = 0; i < bodies.size(); ++i) {
            const uw::Vec3 v = headings[i] * sign;
            bodies[i]->velocity = {v.x, bodies[i]->velocity.y, v.z};
        }
        engine.service<uw::PhysicsWorld>().on_physics_simulate(uw::Engine::fixed_delta_time());
    }
};

void bodies_among(benchmark::State& state, int far_colliders) {
    Yard yard(far_colliders);
    int n = 0;
    for (auto _ : state) yard.step(n++);
}

void BM_BodiesAmong100(benchmark::State& state) { bodies_among(state, 100); }
void BM_BodiesAmong5000(benchmark::State& state) { bodies_among(state, 5000); }
BENCHMARK(BM_BodiesAmong100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BodiesAmong5000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        const double brute = bench::time_of(t, "BM_StepAllPairs"), grid = bench::time_of(t, "BM_StepGrid");
        if (brute > 0 && grid > 0)
            std::printf("physics step, %d colliders and %d characters: all pairs / grid = %.1f\n", kColliders,
                        kCharacters, brute / grid);
        const double few = bench::time_of(t, "BM_BodiesAmong100"),
                     many = bench::time_of(t, "BM_BodiesAmong5000");
        if (few > 0 && many > 0)
            std::printf(
                "physics step, %d bodies among 5,000 / among 100 far colliders = %.2f (goal: at most 1.5)\n",
                kBodies, many / few);
    });
}

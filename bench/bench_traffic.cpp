// One engine frame of road traffic: 200 traffic cars on a grid of streets
// between city blocks, each looking ahead along its lane, with a spawner
// riding on a camera that circles the town (sending cars that fall behind
// its radius back to the pool and bringing others out of sight). Against
// the same frame with the cars only moved along their lanes: no look ahead,
// no spawner.

#include <benchmark/benchmark.h>

#include "RatioReport.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/packages/traffic/TrafficSpawner.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/view/Camera.h"

namespace {

constexpr int kCars = 200;
constexpr int kPool = 40;       // spare cars the spawner may bring out
constexpr int kStreets = 6;     // each way
constexpr float kBlock = 60;    // metres from street to street
constexpr float kHalfRoad = 2;  // metres from a street's middle to its lanes

struct Town {
    uw::Engine engine{{1, uw::Engine::fixed_delta_time(), 0.5}};
    uw::GameObject* camera = nullptr;
    int frame = 0;

    explicit Town(bool full) {
        auto scene = std::make_unique<uw::Scene>(0, "Town");
        uw::Scene& s = *scene;
        const float extent = kBlock * (kStreets - 1);
        auto& ground = s.create_object("Ground");
        ground.transform().set_position({extent / 2, -0.5f, extent / 2});
        ground.add_component<uw::BoxCollider>().size = {extent + 100, 1, extent + 100};
        for (int i = 0; i + 1 < kStreets; ++i)
            for (int j = 0; j + 1 < kStreets; ++j) {
                auto& b = s.create_object("Block");
                b.transform().set_position({kBlock * (i + 0.5f), 10, kBlock * (j + 0.5f)});
                b.add_component<uw::BoxCollider>().size = {kBlock - 16, 20, kBlock - 16};
            }
        // Every street a long loop: out on one side, back on the other.
        std::vector<uw::TrafficLane*> lanes;
        for (int i = 0; i < kStreets; ++i) {
            const float c = kBlock * i;
            for (bool along_x : {true, false}) {
                auto& lane = s.create_object("Street").add_component<uw::TrafficLane>();
                lane.loop = true;
                auto p = [&](float a, float side) {
                    return along_x ? uw::Vec3{a, 0, c + side} : uw::Vec3{c + side, 0, a};
                };
                lane.points = {p(-20, kHalfRoad), p(extent + 20, kHalfRoad), p(extent + 20, -kHalfRoad),
                               p(-20, -kHalfRoad)};
                lanes.push_back(&lane);
            }
        }
        camera = &s.create_object("Camera");
        camera->set_tag(uw::Camera::kMainCameraTag);
        camera->add_component<uw::Camera>();
        uw::TrafficSpawner* spawner = nullptr;
        if (full) {
            spawner = &s.create_object("TrafficSpawn", camera).add_component<uw::TrafficSpawner>();
            spawner->count = kCars;
            spawner->radius = 260;
            spawner->min_distance = 30;
        }
        // The cars start spread evenly over the lanes; the pool waits.
        for (int i = 0; i < kCars + (full ? kPool : 0); ++i) {
            auto& o = s.create_object("Traffic" + std::to_string(i));
            auto& body = o.add_component<uw::Rigidbody>();
            body.is_kinematic = true;
            body.use_gravity = false;
            auto& box = o.add_component<uw::BoxCollider>();
            box.size = {2.0f, 1.5f, 4.5f};
            box.center = {0, 0.75f, 0};
            auto& car = o.add_component<uw::TrafficCar>();
            if (!full) car.look_ahead = 0;
            if (i < kCars) {
                uw::TrafficLane* lane = lanes[static_cast<size_t>(i) % lanes.size()];
                // Whole cars per lane, and this car's place in its lane's queue.
                const size_t lane_cars = kCars / lanes.size() + 1,
                             in_lane = static_cast<size_t>(i) / lanes.size();
                car.place(*lane,
                          lane->length() * static_cast<float>(in_lane) / static_cast<float>(lane_cars));
            } else {
                o.set_active(false);
            }
            if (spawner) spawner->cars.emplace_back(&car);
        }
        engine.run_scene(std::move(scene));
        for (int i = 0; i < 100; ++i) step();  // past the first checks
    }

    void step() {
        // Round the middle of the town at 8 m/s, looking ahead and down.
        const float t = static_cast<float>(frame++) * 0.02f;
        const float mid = kBlock * (kStreets - 1) / 2, r = 80;
        const float a = t * 8 / r;
        camera->transform().set_position({mid + r * std::cos(a), 25, mid + r * std::sin(a)});
        camera->transform().set_euler_angles({30, -a * uw::kRadToDeg, 0});
        engine.step();
    }
};

void BM_FrameTrafficLanesOnly(benchmark::State& state) {
    Town town(false);
    for (auto _ : state) town.step();
}

void BM_FrameTrafficFull(benchmark::State& state) {
    Town town(true);
    for (auto _ : state) town.step();
}
BENCHMARK(BM_FrameTrafficLanesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameTrafficFull)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        const double bare = bench::time_of(t, "BM_FrameTrafficLanesOnly");
        const double full = bench::time_of(t, "BM_FrameTrafficFull");
        if (bare > 0 && full > 0)
            std::printf("traffic frame, %d cars: with look ahead and spawner / lanes only = %.2f\n", kCars,
                        full / bare);
    });
}

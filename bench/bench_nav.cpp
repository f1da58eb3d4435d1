// One engine frame of a street grid with 200 people walking between random
// points of its streets: each on a navigation agent (path search on
// arrival, path following every frame), against the same frame with each
// moved in a straight line toward its point, in the same run.

#include <benchmark/benchmark.h>

#include "RatioReport.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/BoxCollider.h"

namespace {

constexpr int kPeople = 200;
constexpr int kBlocks = 8;     // along each side
constexpr float kBlock = 20;   // metres
constexpr float kStreet = 10;  // metres
constexpr float kPitch = kBlock + kStreet;
constexpr float kSide = kBlocks * kPitch;
constexpr float kSpeed = 3.5f;

// A random point on the middle line of a street.
uw::Vec3 street_point(uw::Random& r) {
    const float line = static_cast<float>(r.range(0, kBlocks + 1)) * kPitch;
    const float along = r.range(0.0f, kSide);
    return r.range(0, 2) ? uw::Vec3{line, 0, along} : uw::Vec3{along, 0, line};
}

// Walks to a random street point, then to another.
class Commuter : public uw::Component {
    UW_COMPONENT(Commuter)
public:
    uw::NavAgent* agent = nullptr;  // none: straight toward the point
    uw::Vec3 target{};
    bool heading = false;

    void on_frame() override {
        uw::Random& r = uw::engine().random();
        if (agent) {
            if (!agent->has_path()) agent->set_destination(street_point(r));
            return;
        }
        uw::Transform& t = transform();
        if (!heading) {
            target = street_point(r);
            heading = true;
        }
        const uw::Vec3 to = target - t.position();
        const float d = to.length(), step = kSpeed * uw::engine().delta_time();
        if (d <= step) {
            t.set_position(target);
            heading = false;
        } else {
            t.set_position(t.position() + to * (step / d));
        }
    }
};
UW_DESCRIBE(Commuter, uw::Component) {}

struct Streets {
    uw::Engine engine;

    explicit Streets(bool navigate) {
        auto scene = std::make_unique<uw::Scene>(0, "Streets");
        auto& ground = scene->create_object("Ground");
        ground.transform().set_position({kSide / 2, -0.5f, kSide / 2});
        ground.add_component<uw::BoxCollider>().size = {kSide + kStreet, 1, kSide + kStreet};
        ground.add_component<uw::NavMeshSource>();
        auto& blocks = scene->create_object("Blocks");
        blocks.add_component<uw::NavMeshSource>().kind = uw::NavMeshSource::Kind::Obstacle;
        for (int i = 0; i < kBlocks; ++i)
            for (int j = 0; j < kBlocks; ++j) {
                auto& b = scene->create_object("Block", &blocks);
                b.transform().set_position({(i + 0.5f) * kPitch, 6, (j + 0.5f) * kPitch});
                b.add_component<uw::BoxCollider>().size = {kBlock, 12, kBlock};
            }
        uw::Random r(11);
        for (int i = 0; i < kPeople; ++i) {
            auto& o = scene->create_object("Person" + std::to_string(i));
            o.transform().set_position(street_point(r));
            auto& c = o.add_component<Commuter>();
            if (navigate) {
                c.agent = &o.add_component<uw::NavAgent>();
                c.agent->speed = kSpeed;
            }
        }
        engine.run_scene(std::move(scene));
        // Everyone under way before the clock starts.
        engine.run_frames(60);
    }
};

void BM_FrameStraight(benchmark::State& state) {
    Streets s(false);
    for (auto _ : state) s.engine.step();
}
void BM_FrameNavigating(benchmark::State& state) {
    Streets s(true);
    for (auto _ : state) s.engine.step();
    state.counters["polygons"] = double(s.engine.service<uw::Navigation>().polygon_count());
}
BENCHMARK(BM_FrameStraight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameNavigating)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run(argc, argv, [](const bench::Times& t) {
        const double straight = bench::time_of(t, "BM_FrameStraight");
        const double nav = bench::time_of(t, "BM_FrameNavigating");
        if (straight > 0 && nav > 0)
            std::printf("one frame, %d people on a %dx%d street grid: navigating / straight = %.2f\n",
                        kPeople, kBlocks, kBlocks, nav / straight);
    });
}

// The traffic package: cars that drive their lanes, stop behind what is in
// their way and go on, the trigger they carry, leaving and rejoining the
// traffic, and the spawner that keeps traffic around a moving camera.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/packages/traffic/TrafficCar.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/packages/traffic/TrafficNetwork.h"
#include "platform/packages/traffic/TrafficSpawner.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/view/Camera.h"
#include "support/EngineFixture.h"

namespace uw::testing {
namespace {

// A traffic car as a scene author builds one: a kinematic body, a solid
// box, the traffic component.
GameObject& make_car(Scene& s, const std::string& name, Vec3 at = {}, bool active = true) {
    GameObject& o = s.create_object(name);
    o.transform().set_position(at);
    o.set_active(active);
    auto& body = o.add_component<Rigidbody>();
    body.is_kinematic = true;
    body.use_gravity = false;
    auto& box = o.add_component<BoxCollider>();
    box.size = {2.0f, 1.5f, 4.5f};
    box.center = {0, 0.75f, 0};
    o.add_component<TrafficCar>().trigger_tag = "ITSTrafic";
    return o;
}

TrafficLane& make_lane(Scene& s, const std::string& name, std::vector<Vec3> points, bool loop = false) {
    auto& lane = s.create_object(name).add_component<TrafficLane>();
    lane.points = std::move(points);
    lane.loop = loop;
    return lane;
}

GameObject& make_block(Scene& s, const std::string& name, Vec3 at, Vec3 size) {
    GameObject& o = s.create_object(name);
    o.transform().set_position(at);
    o.add_component<BoxCollider>().size = size;
    return o;
}

float across_ground(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class TrafficTest : public EngineTest {
public:
    TrafficTest() { engine.set_frame_time(Engine::fixed_delta_time()); }
    void seconds(double s) {
        engine.run_frames(static_cast<int>(std::lround(s / Engine::fixed_delta_time())));
    }
    static Vec3 at(const GameObject& o) { return o.transform().position(); }
};

TEST_F(TrafficTest, ACarStopsBehindAnObstacleAndGoesOnWhenTheWayIsClear) {
    GameObject* car = nullptr;
    GameObject* block = nullptr;
    run([&](Scene& s) {
        // The car comes before its lane in the scene: it joins all the same.
        car = &make_car(s, "Car", {0.4f, 0, 0});
        make_lane(s, "Lane", {{0, 0, 0}, {0, 0, 300}});
        block = &make_block(s, "Crate", {0, 1, 80}, {1, 2, 1});
    });
    auto* traffic = car->get_component<TrafficCar>();
    seconds(2);
    EXPECT_NEAR(at(*car).x, 0, 1e-4f) << "on its lane";
    EXPECT_NEAR(traffic->speed(), 6, 0.1f) << "3 m/s² toward 10 m/s";
    seconds(20);
    const float nose = at(*car).z + 2.25f;
    EXPECT_EQ(traffic->speed(), 0);
    EXPECT_TRUE(traffic->blocked());
    EXPECT_NEAR(79.5f - nose, traffic->stop_distance, 0.15f) << "a few metres short of the crate";

    block->set_active(false);
    seconds(5);
    EXPECT_FALSE(traffic->blocked());
    EXPECT_GT(at(*car).z, 90) << "on its way again";
}

TEST_F(TrafficTest, ACarFollowsASlowerCarAtItsPace) {
    GameObject* lead = nullptr;
    GameObject* follower = nullptr;
    run([&](Scene& s) {
        make_lane(s, "Lane", {{0, 0, 0}, {0, 0, 500}});
        lead = &make_car(s, "Lead", {0, 0, 30});
        lead->get_component<TrafficCar>()->cruise_speed = 5;
        follower = &make_car(s, "Follower", {0, 0, 0});
    });
    float closest = 1e9f;
    for (int i = 0; i < 1500; ++i) {
        engine.step();
        closest = std::min(closest, at(*lead).z - at(*follower).z - 4.5f);
    }
    EXPECT_NEAR(follower->get_component<TrafficCar>()->speed(), 5, 0.05f);
    EXPECT_GE(closest, 2.4f) << "it never closes in on the car ahead";
}

TEST_F(TrafficTest, ItLooksAheadAlongTheLaneRoundABend) {
    // A square loop with a building inside each corner: a straight look
    // ahead would cut the corner into it and stop the car for nothing.
    GameObject* car = nullptr;
    TrafficLane* lane = nullptr;
    GameObject* crate = nullptr;
    run([&](Scene& s) {
        lane = &make_lane(s, "Ring", {{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 0}}, true);
        for (Vec3 c : {Vec3{6, 2, 44}, Vec3{44, 2, 44}, Vec3{44, 2, 6}, Vec3{6, 2, 6}})
            make_block(s, "Building", c, {6, 4, 6});
        car = &make_car(s, "Car", {0, 0, 5});
        crate = &make_block(s, "Crate", {20, 1, 50}, {1, 2, 1});
        crate->set_active(false);
    });
    auto* traffic = car->get_component<TrafficCar>();
    float worst_off = 0;
    for (int i = 0; i < 1500; ++i) {  // thirty seconds: one and a half laps
        engine.step();
        float off = 0;
        lane->closest(at(*car), &off);
        worst_off = std::max(worst_off, off);
        ASSERT_FALSE(traffic->blocked()) << "stopped by a building at " << to_text(at(*car));
    }
    EXPECT_LT(worst_off, 1e-3f);
    EXPECT_GT(traffic->lane_position(), 0);

    // Just round a bend, the crate is seen along the lane and stopped for.
    crate->set_active(true);
    seconds(60);
    EXPECT_EQ(traffic->speed(), 0);
    EXPECT_NEAR(at(*car).z, 50, 1e-3f);
    EXPECT_NEAR(19.5f - (at(*car).x + 2.25f), traffic->stop_distance, 0.15f);
}

TEST_F(TrafficTest, ItCarriesItsTriggerAsADirectChildWithTheConfiguredTag) {
    GameObject* made = nullptr;
    GameObject* authored = nullptr;
    GameObject* walker = nullptr;
    run([&](Scene& s) {
        make_lane(s, "Lane", {{0, 0, 0}, {0, 0, 100}});
        made = &make_car(s, "Made", {0, 0, 40});
        made->get_component<TrafficCar>()->cruise_speed = 0;
        authored = &make_car(s, "Authored", {0, 0, 80});
        auto& own = s.create_object("Door", authored).add_component<BoxCollider>();
        own.is_trigger = true;
        walker = &s.create_object("Walker");
        walker->transform().set_position({5, 0, 40});
        walker->add_component<CharacterController>();
    });
    engine.step();
    for (GameObject* car : {made, authored}) {
        GameObject* t = car->get_component<TrafficCar>()->trigger();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->parent(), car);
        EXPECT_EQ(t->tag(), "ITSTrafic");
        EXPECT_EQ(car->child_count(), 1u) << "an authored trigger is used, not doubled";
    }
    EXPECT_EQ(authored->get_component<TrafficCar>()->trigger()->name(), "Door");

    // A character walking up to the car's door is inside its trigger.
    auto* cc = walker->get_component<CharacterController>();
    auto* trigger = made->get_component<TrafficCar>()->trigger()->get_component<BoxCollider>();
    for (int i = 0; i < 60; ++i) {
        cc->move({-0.05f, 0, 0});
        engine.step();
    }
    EXPECT_TRUE(engine.service<PhysicsWorld>().in_trigger(*trigger, *cc));
}

TEST_F(TrafficTest, ADeactivatedCarLeavesTheTrafficAndRejoinsWhereItStands) {
    GameObject* car = nullptr;
    GameObject* other = nullptr;
    run([&](Scene& s) {
        make_lane(s, "Lane", {{0, 0, 0}, {0, 0, 400}});
        make_lane(s, "Far", {{100, 0, 0}, {100, 0, 400}});
        car = &make_car(s, "Car", {0, 0, 0});
        other = &make_car(s, "Behind", {0, 0, -40});
    });
    seconds(3);
    auto& network = engine.service<TrafficNetwork>();
    EXPECT_EQ(network.cars().size(), 2u);
    car->set_active(false);
    EXPECT_EQ(network.cars().size(), 1u);
    EXPECT_TRUE(car->get_component<TrafficCar>()->withdrawn()) << "the game took it, not a spawner";
    seconds(3);
    EXPECT_FALSE(other->get_component<TrafficCar>()->blocked()) << "a car taken away is not in the way";

    // Put down beside the far lane and activated: it drives that lane on.
    car->transform().set_position({97, 0, 200});
    car->set_active(true);
    seconds(1);
    EXPECT_EQ(network.cars().size(), 2u);
    EXPECT_NEAR(at(*car).x, 100, 1e-4f);
    EXPECT_GT(at(*car).z, 200.5f);
}

TEST_F(TrafficTest, AnOpenLaneHandsItsCarsOnOrStopsThemAtItsEnd) {
    GameObject* joined = nullptr;
    GameObject* placed = nullptr;
    TrafficLane* second = nullptr;
    run([&](Scene& s) {
        auto& first = make_lane(s, "First", {{0, 0, 0}, {0, 0, 30}});
        second = &make_lane(s, "Second", {{0, 0, 30}, {40, 0, 30}});
        first.next_lanes = {second};
        joined = &make_car(s, "Joined", {0, 0, 0});
        // Placed while the scene is being built, before any lane runs.
        placed = &make_car(s, "Placed");
        placed->get_component<TrafficCar>()->place(first, 20);
    });
    seconds(20);
    for (GameObject* car : {joined, placed}) {
        EXPECT_EQ(car->get_component<TrafficCar>()->lane.get(), second) << car->name();
        EXPECT_EQ(car->get_component<TrafficCar>()->speed(), 0) << car->name();
    }
    EXPECT_TRUE(near(at(*placed), Vec3{40, 0, 30}, 1e-3f)) << "waiting at the dead end";
    EXPECT_NEAR(at(*joined).z, 30, 1e-3f);
    EXPECT_NEAR(40 - 4.5f - at(*joined).x, 2.5f, 0.15f) << "queued behind it";
}

TEST_F(TrafficTest, TwoCarsMeetingAtACrossingDoNotWaitForEachOtherForGood) {
    // They reach the crossing together, each with its nose in the other's
    // way, whichever comes first to each car's look.
    struct Case {
        const char* what;
        float east_start;  // metres west of the crossing the eastbound car starts
    } cases[] = {{"level", 30}, {"a little behind", 30.4f}, {"a little ahead", 29.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* north = nullptr;
        GameObject* east = nullptr;
        run([&](Scene& s) {
            make_lane(s, "NorthLane", {{0, 0, -100}, {0, 0, 200}});
            make_lane(s, "EastLane", {{-100, 0, 0}, {200, 0, 0}});
            north = &make_car(s, "North", {0, 0, -30});
            east = &make_car(s, "East", {-c.east_start, 0, 0});
        });
        seconds(20);
        EXPECT_GT(at(*north).z, 20) << "the northbound car got across";
        EXPECT_GT(at(*east).x, 20) << "the eastbound car got across";
    }
}

// ---- the spawner

// A straight two-lane road along z and a camera driving up it, looking
// ahead, with the spawner riding on the camera.
struct Road {
    GameObject* camera = nullptr;
    TrafficSpawner* spawner = nullptr;
    std::vector<GameObject*> fleet;

    void build(Scene& s, int fleet_size) {
        make_lane(s, "North", {{2, 0, -300}, {2, 0, 3000}});
        make_lane(s, "South", {{-2, 0, 3000}, {-2, 0, -300}});
        camera = &s.create_object("Camera");
        camera->set_tag(Camera::kMainCameraTag);
        camera->transform().set_position({0, 3, 0});
        camera->add_component<Camera>();
        auto& holder = s.create_object("TrafficSpawn", camera);
        spawner = &holder.add_component<TrafficSpawner>();
        spawner->count = 6;
        spawner->radius = 120;
        spawner->min_distance = 40;
        for (int i = 0; i < fleet_size; ++i) {
            fleet.push_back(&make_car(s, "Traffic" + std::to_string(i), {}, false));
            spawner->cars.emplace_back(fleet.back()->get_component<TrafficCar>());
        }
    }
};

TEST_F(TrafficTest, TheSpawnerKeepsItsCountOutOfSightAsItMovesAlongTheRoad) {
    Road road;
    run([&](Scene& s) { road.build(s, 14); });
    Camera* cam = road.camera->get_component<Camera>();
    std::map<GameObject*, int> outings;
    // A car brought out shows as one that was parked, or (sent back and
    // brought out again in the same check) as one that jumped.
    std::vector<bool> was_active(road.fleet.size(), false);
    std::vector<Vec3> was_at(road.fleet.size());
    for (int frame = 0; frame < 3000; ++frame) {  // a minute at 12 m/s: 720 m of road
        road.camera->transform().set_position({0, 3, frame * 0.24f});
        engine.step();
        const Vec3 centre = road.camera->transform().position();
        if (frame > 0) {
            ASSERT_EQ(road.spawner->on_road(), 6) << "frame " << frame;
        }
        std::vector<GameObject*> out;
        for (size_t i = 0; i < road.fleet.size(); ++i) {
            GameObject* car = road.fleet[i];
            ASSERT_TRUE(car->handles_valid()) << "pooled, never destroyed";
            const bool active = car->active_self();
            const Vec3 p = car->transform().position();
            if (active && (!was_active[i] || distance(p, was_at[i]) > 1)) {
                ++outings[car];
                EXPECT_FALSE(TrafficSpawner::in_sight(*cam, p, car->transform().rotation(), {2, 1.5f, 4.5f}))
                    << car->name() << " appeared in view at " << to_text(p) << ", frame " << frame;
                EXPECT_GE(across_ground(p, centre), 40 - 0.5f) << "frame " << frame;
                EXPECT_LE(across_ground(p, centre), 120) << "frame " << frame;
            }
            was_active[i] = active;
            was_at[i] = p;
            if (active) out.push_back(car);
        }
        for (size_t a = 0; a < out.size(); ++a)
            for (size_t b = a + 1; b < out.size(); ++b) {
                const Vec3 pa = out[a]->transform().position(), pb = out[b]->transform().position();
                if (std::fabs(pa.x - pb.x) < 1) {  // one lane
                    ASSERT_GE(std::fabs(pa.z - pb.z), 4.5f + 2) << out[a]->name() << " on " << out[b]->name();
                }
            }
        // Between two checks a car gets no farther out than the camera and
        // it close in a quarter of a second.
        for (GameObject* car : out)
            ASSERT_LE(across_ground(car->transform().position(), centre), 120 + (12 + 10) * 0.25f + 0.3f);
    }
    int reused = 0;
    for (auto& [car, n] : outings) reused += n > 1;
    EXPECT_GT(reused, 3) << "cars left behind come out of the pool again";
}

TEST_F(TrafficTest, TheSpawnerUsesNoCarTheGameTookAwayUntilItComesBack) {
    Road road;
    run([&](Scene& s) { road.build(s, 8); });
    seconds(0.5);
    ASSERT_EQ(road.spawner->on_road(), 6);
    GameObject* taken = nullptr;
    for (GameObject* car : road.fleet)
        if (car->active_self()) taken = car;
    taken->set_active(false);  // the player took this one over
    seconds(0.5);
    EXPECT_EQ(road.spawner->on_road(), 6) << "another car takes its place";
    EXPECT_FALSE(taken->active_self());
    EXPECT_TRUE(taken->get_component<TrafficCar>()->withdrawn());

    road.spawner->count = 8;
    seconds(1);
    EXPECT_EQ(road.spawner->on_road(), 7) << "the taken car is not the spawner's to bring out";
    EXPECT_FALSE(taken->active_self());

    // Given back, it counts again and drives on from where it was (once
    // the car that took its place has pulled away).
    const float along = taken->get_component<TrafficCar>()->lane_position();
    taken->set_active(true);
    seconds(0.5);
    EXPECT_EQ(road.spawner->on_road(), 8);
    seconds(3);
    EXPECT_GT(taken->get_component<TrafficCar>()->lane_position(), along + 5);
}

// The traffic of a minute's drive up the road, as a trace of every car's
// place each second.
std::string traffic_trace(uint64_t seed) {
    Engine engine({seed, Engine::fixed_delta_time(), 0.5});
    Road road;
    auto scene = std::make_unique<Scene>(0, "Road");
    road.build(*scene, 14);
    engine.run_scene(std::move(scene));
    std::string trace;
    for (int frame = 0; frame < 3000; ++frame) {
        road.camera->transform().set_position({0, 3, frame * 0.24f});
        engine.step();
        if (frame % 50) continue;
        for (GameObject* car : road.fleet)
            trace += car->active_self() ? to_text(car->transform().position()) : std::string("-");
        trace += "\n";
    }
    return trace;
}

TEST(TrafficReplay, TheSameSeedGivesTheSameTraffic) {
    const std::string first = traffic_trace(7);
    EXPECT_EQ(first, traffic_trace(7));
    EXPECT_NE(first, traffic_trace(8)) << "the seed decides where cars appear";
}

}  // namespace
}  // namespace uw::testing

// Navigation: the mesh baked from the scene's marked colliders, and agents
// walking it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/reflect/Path.h"
#include "support/EngineFixture.h"

namespace uw::testing {
namespace {

// Adds a collider but no mark for the mesh, which is left to the caller. The centre is set as a
// world position, even under a parent.
GameObject& box(Scene& s, const char* name, Vec3 centre, Vec3 size, GameObject* parent = nullptr) {
    GameObject& o = s.create_object(name, parent);
    o.transform().set_position(centre);
    o.add_component<BoxCollider>().size = size;
    return o;
}

// A 40 m square yard. A wall 3 m high runs across it at z = 0 from
// x = -18 to x = 10, so a walk from the south to the north goes round its
// east end. In the north-east corner stands a closed pen, walkable inside
// but with no way in.
void yard(Scene& s, float wall_end = 10) {
    // Centred at -0.5 and 1 m thick, the ground has its top at y = 0, the height at which agents
    // are expected to walk.
    GameObject& ground = box(s, "Ground", {0, -0.5f, 0}, {40, 1, 40});
    ground.add_component<NavMeshSource>();
    // The west end stays at x = -18 and only the east end moves: 10 gives a length of 28 centred
    // at x = -4, and 5 gives 23 centred at -6.5.
    const float length = wall_end + 18;
    box(s, "Wall", {wall_end - length / 2, 1.5f, 0}, {length, 3, 1}).add_component<NavMeshSource>().kind =
        NavMeshSource::Kind::Obstacle;
    GameObject& pen = s.create_object("Pen");
    // One mark on the parent stands for the four walls below it, which carry none of their own.
    pen.add_component<NavMeshSource>().kind = NavMeshSource::Kind::Obstacle;
    // The walls are 7 m long around a 6 m spacing, so they overlap at the corners and leave no
    // gap: this one spans x = 10.5 to 17.5, and the east one starts at 16.5.
    box(s, "North", {14, 1.5f, 17}, {7, 3, 1}, &pen);
    box(s, "South", {14, 1.5f, 11}, {7, 3, 1}, &pen);
    box(s, "East", {17, 1.5f, 14}, {1, 3, 7}, &pen);
    box(s, "West", {11, 1.5f, 14}, {1, 3, 7}, &pen);
    // Things that are no part of the mesh: a rolling ball, a trigger.
    GameObject& ball = s.create_object("Ball");
    ball.transform().set_position({-10, 0.5f, -10});
    ball.add_component<SphereCollider>().radius = 3;
    ball.add_component<Rigidbody>().use_gravity = false;
    // Marked as an obstacle like the walls, so it is the Rigidbody that must keep it out of the
    // mesh.
    ball.add_component<NavMeshSource>().kind = NavMeshSource::Kind::Obstacle;
}

NavAgent& walker(Scene& s, Vec3 at, const char* name = "Walker") {
    GameObject& o = s.create_object(name);
    o.transform().set_position(at);
    return o.add_component<NavAgent>();
}

// Looks at the agent's centre in plan only, with the bounds of the wall as built for the default
// wall_end.
bool inside_wall(Vec3 p) { return p.x >= -18 && p.x <= 10 && p.z >= -0.5f && p.z <= 0.5f; }

class NavigationTest : public EngineTest {
public:
    // Points into the scene last built with run, so a test that runs another scene must set it
    // again before using it.
    NavAgent* agent = nullptr;
    Navigation& nav() { return engine.service<Navigation>(); }
    Vec3 where() const { return agent->transform().position(); }

    void SetUp() override {
        run([&](Scene& s) {
            yard(s);
            agent = &walker(s, {0, 0, -10});
        });
    }
    // Counts every log line that holds the text, whatever its level.
    size_t warnings(const std::string& text) const {
        size_t n = 0;
        for (auto& l : engine.log().lines())
            if (l.text.find(text) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(NavigationTest, AnAgentWalksRoundTheWallToItsDestination) {
    ASSERT_TRUE(nav().has_mesh());
    ASSERT_TRUE(agent->set_destination({0, 0, 10}));
    EXPECT_TRUE(agent->has_path());
    EXPECT_GT(agent->path().size(), 2u);  // it turns at least once
    const float planned = agent->remaining_distance();
    // The wall's end is at (10, 0), so each straight leg from (0, -10) and on to (0, 10) is the
    // root of 200, or 14.14 m. Going round the wall's thickness can only add to that.
    EXPECT_GT(planned, 2 * 14.1f);  // about twice the way to the wall's end and past it
    float fastest = 0, last_left = planned;
    Vec3 heading{};
    // The bound keeps an agent that never arrives from hanging the test; the check after the loop
    // then tells the two endings apart.
    for (int i = 0; i < 720 && agent->has_path(); ++i) {
        engine.step();
        ASSERT_FALSE(inside_wall(where())) << i << " " << to_text(where());
        fastest = std::max(fastest, agent->velocity().length());
        // The heading is kept only while it moves at a fair pace, since at the stop the velocity
        // is zero and has no direction.
        if (agent->velocity().length() > 1) heading = agent->velocity().normalized();
        EXPECT_LE(agent->remaining_distance(), last_left + 1e-4f) << i;
        last_left = agent->remaining_distance();
    }
    EXPECT_FALSE(agent->has_path());
    EXPECT_LT(distance(where(), {0, 0, 10}), 0.05f) << to_text(where());
    EXPECT_NEAR(where().y, 0, 1e-4);
    EXPECT_LE(fastest, agent->speed + 1e-3f);
    // Together with the line above, this shows that it reached its full speed and did not pass it.
    EXPECT_GT(fastest, agent->speed - 1e-3f);
    EXPECT_FLOAT_EQ(agent->remaining_distance(), 0);
    EXPECT_GT(dot(agent->transform().forward(), heading), 0.99f);  // it faces the way it walked
}

// The wall is 1 m thick, so a point on its middle line is 0.5 m from either face, and a rim of at
// least 0.3 m puts the mesh 0.8 m or more away. At the yard's edge only the rim counts.
TEST_F(NavigationTest, TheMeshIsTheMarkedGroundLessTheObstaclesAndARimOfClearance) {
    const struct {
        const char* where;
        Vec3 point;
        float off_by;  // how far away the nearest place on the mesh is, at least
    } cases[] = {
        {"open ground", {5, 0, -10}, 0},
        {"under the ball on a body, which does not count", {-10, 0, -10}, 0},
        {"inside the pen, walkable though closed", {14, 0, 14}, 0},
        {"on the wall's line", {-4, 0, 0}, 0.5f + 0.3f},
        {"at the yard's edge", {0, 0, -20}, 0.3f},
    };
    for (auto c : cases) {
        Vec3 on{};
        ASSERT_TRUE(nav().sample_position(c.point, on)) << c.where;
        // The distance is taken in plan, as the mesh may lie slightly above or below the ground;
        // height has its own, looser check.
        const float dx = on.x - c.point.x, dz = on.z - c.point.z;
        const float off = std::sqrt(dx * dx + dz * dz);
        if (c.off_by == 0)
            EXPECT_LT(off, 1e-3f) << c.where;
        else
            EXPECT_GE(off, c.off_by) << c.where;
        EXPECT_NEAR(on.y, 0, 0.2f) << c.where;  // within a couple of voxels of the ground
    }
}

TEST_F(NavigationTest, ItSpeedsUpAtItsAccelerationAndStopsShortByTheStoppingDistance) {
    agent->stopping_distance = 2;
    agent->set_destination({-15, 0, -10});
    engine.step();
    // After one frame of 1/60 s from rest, the speed is the acceleration divided by 60.
    EXPECT_NEAR(agent->velocity().length(), agent->acceleration / 60, 1e-4);
    engine.run_frames(600);
    EXPECT_FALSE(agent->has_path());
    // The way is a straight 15 m, so it ends about 13 m along, 2 m short of the point.
    EXPECT_NEAR(distance(where(), {-15, 0, -10}), 2, 0.01f);
    EXPECT_FLOAT_EQ(agent->velocity().length(), 0);
}

TEST_F(NavigationTest, AnUnreachableDestinationKeepsItWhereItIsAndIsLoggedOnce) {
    const struct {
        const char* why;
        Vec3 destination;
    } cases[] = {
        {"inside the closed pen", {14, 0, 14}},
        {"far above the ground", {0, 30, 0}},
        {"off the mesh", {100, 0, 100}},
    };
    // Gets it walking first, so the first refusal below must also drop a path in use and stop the
    // agent at once.
    agent->set_destination({0, 0, 10});
    engine.run_frames(30);
    for (auto c : cases) {
        const Vec3 before = where();
        EXPECT_FALSE(agent->set_destination(c.destination)) << c.why;
        EXPECT_FALSE(agent->set_destination(c.destination)) << c.why;  // asked again
        engine.run_frames(60);
        EXPECT_FALSE(agent->has_path()) << c.why;
        EXPECT_EQ(where(), before) << c.why;
        // Two requests give one line, yet each new destination gets a line of its own.
        EXPECT_EQ(warnings("NavAgent on \"Walker\": no way to " + to_text(c.destination)), 1u) << c.why;
    }
    EXPECT_EQ(engine.log().error_count(), 0u);
    // Standing nowhere near the mesh, it says so.
    agent->transform().set_position({0, 0, 60});
    // The same destination was accepted at the start of the test. Now the agent stands 40 m beyond
    // the yard's edge, and the message blames its place instead of the goal.
    EXPECT_FALSE(agent->set_destination({0, 0, 10}));
    EXPECT_EQ(warnings("NavAgent on \"Walker\": off the navigation mesh, no way to (0.00, 0.00, 10.00)"), 1u);
}

TEST_F(NavigationTest, StoppedItHoldsItsPlaceAndResumedItWalksOn) {
    agent->set_destination({0, 0, 10});
    engine.run_frames(60);
    agent->stop();
    const Vec3 held = where();
    // Stopping keeps the path, so the distance left must still be there, unchanged, after two
    // seconds of standing.
    const float left = agent->remaining_distance();
    engine.run_frames(120);
    EXPECT_EQ(where(), held);
    EXPECT_TRUE(agent->has_path());
    EXPECT_FLOAT_EQ(agent->remaining_distance(), left);
    EXPECT_FLOAT_EQ(agent->velocity().length(), 0);
    agent->resume();
    engine.run_frames(720);
    EXPECT_LT(distance(where(), {0, 0, 10}), 0.05f);
}

TEST_F(NavigationTest, ThroughItsCharacterControllerWhenItHasOne) {
    GameObject& o = agent->game_object();
    o.add_component<CharacterController>();
    agent->set_destination({0, 0, 10});
    for (int i = 0; i < 720 && agent->has_path(); ++i) {
        engine.step();
        ASSERT_FALSE(inside_wall(where())) << i;
    }
    EXPECT_LT(distance(where(), {0, 0, 10}), 0.1f) << to_text(where());
    // Reaching the goal is not enough: a velocity on the controller shows that the walk went
    // through it, not straight to the transform.
    EXPECT_GT(o.get_component<CharacterController>()->velocity().length(), 0);
}

TEST_F(NavigationTest, PutSomewhereElseItPlansAgainFromThere) {
    agent->set_destination({0, 0, 10});
    engine.run_frames(30);
    agent->transform().set_position({-17, 0, -5});  // west of the wall now: the short way is round that end
    engine.step();
    ASSERT_TRUE(agent->has_path());
    // A path that starts at the new place shows that one step was enough to plan again, with no
    // second call to set_destination.
    EXPECT_LT(distance(agent->path().front(), {-17, 0, -5}), 0.2f);
    EXPECT_LT(agent->remaining_distance(), 30);  // round the west end (27 m), not back east (42 m)
    engine.run_frames(720);
    EXPECT_LT(distance(where(), {0, 0, 10}), 0.05f);
}

TEST_F(NavigationTest, AgentsWalkingAtEachOtherStepAsideAndBothGetThere) {
    // Walkers on controllers, head-on along one line and across each
    // other's way at a crossing: each keeps clear of the others and all
    // arrive. Without avoidance the head-on pair would push chest to chest
    // for good.
    struct Walk {
        Vec3 from, to;
    };
    const struct {
        const char* what;
        std::vector<Walk> walks;
    } cases[] = {
        // South of the ball, which is no part of the mesh.
        {"head-on", {{{-12, 0, -16}, {12, 0, -16}}, {{12, 0, -16}, {-12, 0, -16}}}},
        {"three at a crossing",
         {{{-4, 0, -12}, {16, 0, -12}}, {{6, 0, -19}, {6, 0, -4}}, {{16, 0, -11}, {-4, 0, -13}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<NavAgent*> walkers;
        run([&](Scene& s) {
            yard(s);
            for (size_t i = 0; i < c.walks.size(); ++i) {
                NavAgent& a = walker(s, c.walks[i].from, ("Walker" + std::to_string(i)).c_str());
                a.game_object().add_component<CharacterController>().radius = 0.3f;
                a.speed = 1.5f;
                a.radius = 0.4f;
                walkers.push_back(&a);
            }
        });
        for (size_t i = 0; i < walkers.size(); ++i) ASSERT_TRUE(walkers[i]->set_destination(c.walks[i].to));
        float closest = 100;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            engine.step();
            for (size_t i = 0; i < walkers.size(); ++i)
                for (size_t j = i + 1; j < walkers.size(); ++j) {
                    Vec3 d = walkers[i]->transform().position() - walkers[j]->transform().position();
                    d.y = 0;
                    closest = std::min(closest, d.length());
                }
        }
        for (size_t i = 0; i < walkers.size(); ++i) {
            EXPECT_FALSE(walkers[i]->has_path()) << i;
            EXPECT_LT(distance(walkers[i]->transform().position(), c.walks[i].to), 0.1f)
                << i << " at " << to_text(walkers[i]->transform().position());
        }
        EXPECT_GE(closest, 0.6f) << "they kept out of each other's way";
    }
}

// Game code on the walker's own object that tells its agent what to do in
// its frame step, after the crowd has stepped for the frame: sends it on
// to the next point as soon as it arrives, or stops it a second and walks
// it on.
class Errands : public Component {
    UW_COMPONENT(Errands)
public:
    NavAgent* agent = nullptr;
    std::vector<Vec3> points;
    bool halt = false;  // stops it a second on the way instead
    size_t sent = 0;
    std::vector<Vec3> sent_from;
    int frames = 0;

    void on_frame() override {
        ++frames;
        if (halt) {
            if (frames == 40) agent->stop();
            if (frames == 70) agent->resume();
            if (sent == 0) send();
            return;
        }
        if (!agent->has_path() && sent < points.size()) send();
    }
    void send() {
        sent_from.push_back(transform().position());
        agent->set_destination(points[sent++]);
    }
};
UW_DESCRIBE(Errands, Component) {}

TEST_F(NavigationTest, WhatItIsToldAfterTheCrowdHasSteppedItDoesThatVeryFrame) {
    const std::vector<Vec3> points = {{-8, 0, -16}, {-8, 0, -8}, {4, 0, -8}, {4, 0, -16}};
    for (const bool halt : {false, true}) {
        SCOPED_TRACE(halt ? "stopped and walked on" : "sent on at each arrival");
        Errands* errands = nullptr;
        run([&](Scene& s) {
            yard(s);
            // Somebody else's agent comes first, so the crowd steps before
            // the errands are run.
            walker(s, {12, 0, -18}, "Other").speed = 1.0f;
            GameObject& o = s.create_object("Runner");
            o.transform().set_position({4, 0, -16});
            errands = &o.add_component<Errands>();
            errands->agent = &o.add_component<NavAgent>();
            errands->points = points;
            errands->halt = halt;
        });
        engine.run_frames(60 * 30);
        const Vec3 at = errands->transform().position();
        if (halt) {
            EXPECT_LT(distance(at, points[0]), 0.05f) << "got there, " << to_text(at);
            continue;
        }
        ASSERT_EQ(errands->sent, points.size());
        for (size_t i = 1; i < points.size(); ++i)
            EXPECT_LT(distance(errands->sent_from[i], points[i - 1]), 0.05f)
                << "sent on from " << to_text(errands->sent_from[i]) << ", not from point " << i - 1;
        EXPECT_LT(distance(at, points.back()), 0.05f) << to_text(at);
    }
}

TEST_F(NavigationTest, TheMeshIsBakedOncePerSceneBuildAndAgainWhenTheSceneDiffers) {
    // Baked as the scene loaded, before anyone asked for a path.
    ASSERT_NE(engine.find_service<Navigation>(), nullptr);
    EXPECT_EQ(engine.find_service<Navigation>()->bakes(), 1);
    float wall_end = 10;
    // wall_end is captured by reference, so each later load builds the yard with the value it has
    // then.
    engine.scenes().add(7, "Streets", [&](Scene& s) { yard(s, wall_end); });
    engine.scenes().add(8, "MoreStreets", [&](Scene& s) { yard(s, wall_end); });
    const int32_t before = nav().bakes();
    // A bake belongs to both the scene and its shape. Scene 8 bakes although its yard equals that
    // of scene 7, going back to 7 bakes nothing, and shortening the wall to 5 bakes once more: 1,
    // 1, 2, 2, 3 and 3 new bakes in all.
    const struct {
        int scene;
        float wall_end;
        int32_t new_bakes;
    } loads[] = {{7, 10, 1}, {7, 10, 0}, {8, 10, 1}, {7, 10, 0}, {7, 5, 1}, {7, 5, 0}};
    int32_t expected = before;
    for (auto l : loads) {
        wall_end = l.wall_end;
        engine.load_scene(l.scene);
        engine.step();
        expected += l.new_bakes;
        EXPECT_EQ(nav().bakes(), expected) << l.scene << " " << l.wall_end;
        EXPECT_GT(nav().polygon_count(), 0);
    }
}

TEST_F(NavigationTest, WithoutMarkedGroundThereIsNoMeshAndAgentsSaySo) {
    // Replaces the fixture's scene, so agent must be set again here; the old one belonged to the
    // yard.
    run([&](Scene& s) {
        box(s, "Plain", {0, -0.5f, 0}, {40, 1, 40});  // not marked
        agent = &walker(s, {0, 0, 0});
    });
    EXPECT_FALSE(nav().has_mesh());
    EXPECT_FALSE(agent->set_destination({5, 0, 5}));
    EXPECT_EQ(warnings("NavAgent on \"Walker\": no navigation mesh to walk on (5.00, 0.00, 5.00)"), 1u);
}

TEST_F(NavigationTest, ScenariosSendAndStopAnAgentByName) {
    Place p;
    ASSERT_EQ(resolve_path(agent, agent->type(), ".destination", p), "");
    // Setting the member acts as a request to walk: the path is there at once, before any frame
    // has run.
    ASSERT_EQ(p.set(Value(Vec3{0, 0, 10})), "");
    ASSERT_EQ(resolve_path(agent, agent->type(), ".hasPath", p), "");
    EXPECT_TRUE(p.get().as_bool());
    EXPECT_EQ(engine.call_operation(*agent, "Stop", {}, nullptr, false), "");
    ASSERT_EQ(resolve_path(agent, agent->type(), ".isStopped", p), "");
    EXPECT_TRUE(p.get().as_bool());
    ASSERT_EQ(resolve_path(agent, agent->type(), ".remainingDistance", p), "");
    // No frame has run, so the whole way is still ahead: at least the two legs of 14.14 m round
    // the wall's end.
    EXPECT_GT(p.get().as_float(), 28);
}

// Two runs of the same scene, each in an engine of its own, with agents
// sent to the same random points: every position the same, to the bit.
std::vector<Vec3> walk_the_yard() {
    // An engine for each run starts the random numbers from the same state, so both runs draw the
    // same points.
    Engine engine;
    auto scene = std::make_unique<Scene>(0, "Yard");
    yard(*scene);
    std::vector<NavAgent*> agents;
    agents.reserve(8);
    for (int i = 0; i < 8; ++i)
        agents.push_back(&walker(*scene, {-16.0f + 4 * static_cast<float>(i), 0, -15}, "Walker"));
    // Moving the pointer hands over the scene without moving the scene itself, so the agents
    // gathered above stay valid.
    engine.run_scene(std::move(scene));
    std::vector<Vec3> trail;
    for (int frame = 0; frame < 600; ++frame) {
        for (NavAgent* a : agents)
            if (!a->has_path()) {
                // x is drawn before z because declarators are evaluated in order; as two arguments
                // of one call, their order would be left to the compiler. A point in the wall or
                // the pen may give no path, and the agent then draws again next frame.
                const float x = engine.random().range(-19.0f, 19.0f),
                            z = engine.random().range(-19.0f, 19.0f);
                a->set_destination({x, 0, z});
            }
        engine.step();
        // Eight positions a frame, in the order of the agents, make 4800 in all.
        for (NavAgent* a : agents) trail.push_back(a->transform().position());
    }
    return trail;
}

TEST(NavigationRuns, TwoRunsGiveTheSamePositions) {
    const std::vector<Vec3> first = walk_the_yard();
    const std::vector<Vec3> second = walk_the_yard();
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes is stricter than comparing floats, as it even tells 0 from -0. It relies on
    // the equal sizes asserted above.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vec3)), 0);
    // And they did walk.
    EXPECT_GT(distance(first.front(), first[first.size() - 8]), 1.0f);
}

}  // namespace
}  // namespace uw::testing

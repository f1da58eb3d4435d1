// Bodies and character controllers moving through the world: nothing
// solid is passed, a move sees the world as it is now, steps and slopes,
// and what stands far away costs nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "support/CaseNames.h"

namespace uw::testing {
namespace {

// A ball of 5 cm rolling along the ground into a wall 2 cm thick, started
// at 25 places along its way so that the wall falls at every point of a
// step; at 30 m/s, the speed of a car, and far beyond.
TEST_F(PhysicsTest, AFastSmallBodyNeverPassesAThinWall) {
    for (float speed : {30.0f, 120.0f, 600.0f}) {
        const float per_step = speed * static_cast<float>(Engine::fixed_delta_time());
        for (int k = 0; k < 25; ++k) {
            GameObject* ball = nullptr;
            run([&](Scene& s) {
                ground(s);
                block(s, "Wall", {0, 1, 10}, {4, 2, 0.02f});
                ball = &make(s, "Ball", {0, 0.05f, 8 - per_step * float(k) / 25});
                ball->add_component<SphereCollider>().radius = 0.05f;
            });
            auto* body = &ball->add_component<Rigidbody>();
            body->velocity = {0, 0, speed};
            events.clear();
            for (int i = 0; i < 30; ++i) physics_step();
            const std::string run_name = "at " + std::to_string(speed) + " m/s, start " + std::to_string(k);
            EXPECT_LE(ball->transform().position().z, 10 - 0.01f - 0.05f + 1e-3f) << run_name;
            EXPECT_NEAR(body->velocity.z, 0, 1e-3f) << run_name << ": stopped by the wall";
            EXPECT_NE(std::find(events.begin(), events.end(), "Ball: hit Wall"), events.end()) << run_name;
        }
    }
}

// A controller told to go far in one move, straight at a wall 20 cm thick
// whose face is 0.9 m ahead.
TEST_F(PhysicsTest, AControllerMoveNeverPassesAWallHoweverLong) {
    for (float length : {0.5f, 5.0f, 20.0f, 100.0f, 2000.0f}) {
        GameObject* w = nullptr;
        run([&](Scene& s) {
            block(s, "Wall", {0, 1, 1}, {6, 4, 0.2f});
            w = &walker(s, {0, 0, 0});
        });
        const uint8_t flags = w->get_component<CharacterController>()->move({0, 0, length});
        EXPECT_NEAR(w->transform().position().z, 0.4f, 1e-3f) << length << " m";
        EXPECT_TRUE(flags & kCollidedSides) << length << " m";
    }
}

// Queries already saw where things are put; a move must too, in the same
// frame, whether the wall itself or an ancestor of it was moved.
TEST_F(PhysicsTest, AMoveSeesAWallWhereItWasPutThisFrame) {
    GameObject* w = nullptr;
    GameObject* wall = nullptr;
    GameObject* gate = nullptr;
    run([&](Scene& s) {
        wall = &block(s, "Wall", {0, 1, 30}, {6, 4, 0.2f});
        gate = &make(s, "Gate", {0, 0, 60});
        block(s, "Bar", {0, 0, 0}, {6, 4, 0.2f}).set_parent(gate, false);
        w = &walker(s, {0, 0, 0});
    });
    physics_step();
    auto* cc = w->get_component<CharacterController>();

    wall->transform().set_position({0, 1, 4});
    cc->move({0, 0, 10});
    EXPECT_NEAR(w->transform().position().z, 3.4f, 1e-3f) << "stopped where the wall is now";

    wall->transform().set_position({0, 1, 30});
    cc->move({0, 0, 10});
    EXPECT_NEAR(w->transform().position().z, 13.4f, 1e-3f) << "through where it was";

    gate->transform().set_position({0, 1, 16});
    cc->move({0, 0, 10});
    EXPECT_NEAR(w->transform().position().z, 15.4f, 1e-3f) << "stopped by the bar its gate carried there";
}

struct StepCase {
    float height;       // of the step, metres
    float step_offset;  // of the walker
    bool climbs;
};

class Steps : public PhysicsTest, public ::testing::WithParamInterface<StepCase> {};

// A walker at 4 m/s toward a step whose edge is 1 m ahead.
TEST_P(Steps, AWalkerGoesUpAStepNoHigherThanItsStepOffset) {
    const StepCase& c = GetParam();
    GameObject* w = nullptr;
    run([&](Scene& s) {
        ground(s);
        block(s, "Step", {0, c.height / 2, 3}, {10, c.height, 4});
        w = &walker(s, {0, 0, 0});
    });
    auto* cc = w->get_component<CharacterController>();
    cc->step_offset = c.step_offset;
    walk(*cc, {0, 0, 4}, 50);
    const Vec3 p = w->transform().position();
    EXPECT_TRUE(cc->is_grounded());
    if (c.climbs) {
        EXPECT_NEAR(p.y, c.height, 0.01f) << "standing on the step";
        EXPECT_GT(p.z, 3.0f);
    } else {
        EXPECT_NEAR(p.y, 0, 0.01f) << "still on the ground";
        EXPECT_LT(p.z, 1.0f) << "held at the edge";
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, Steps,
                         ::testing::Values(StepCase{0.30f, 0.3f, true}, StepCase{0.15f, 0.3f, true},
                                           StepCase{0.45f, 0.3f, false}, StepCase{0.45f, 0.5f, true},
                                           StepCase{0.25f, 0.0f, false}),
                         [](const ::testing::TestParamInfo<StepCase>& i) {
                             return case_name_of("%g m step, offset %g", static_cast<double>(i.param.height),
                                                 static_cast<double>(i.param.step_offset));
                         });

struct SlopeCase {
    float degrees;
    bool stays;  // the slope limit is 45 degrees
};

class Slopes : public PhysicsTest, public ::testing::WithParamInterface<SlopeCase> {};

// A walker comes down onto a slope and stands there for ten seconds, gravity
// pulling it down every frame.
TEST_P(Slopes, AWalkerStandsStillOnWhatItCanStandOnAndSlidesDownTheRest) {
    const SlopeCase& c = GetParam();
    GameObject* w = nullptr;
    run([&](Scene& s) {
        // Its top face goes through the origin and falls away toward +z.
        auto& slope = block(s, "Slope", {0, 0, 0}, {40, 1, 40});
        slope.transform().set_euler_angles({c.degrees, 0, 0});
        slope.transform().set_position(slope.transform().up() * -0.5f);
        w = &walker(s, {0, 1, 0});
    });
    auto* cc = w->get_component<CharacterController>();
    walk(*cc, {}, 25);
    const Vec3 landed = w->transform().position();
    walk(*cc, {}, 500);
    const Vec3 p = w->transform().position();
    if (c.stays) {
        EXPECT_TRUE(cc->is_grounded()) << c.degrees;
        EXPECT_LT(distance(p, landed), 1e-3f) << c.degrees << " degrees: moved to " << to_text(p);
    } else {
        EXPECT_FALSE(cc->is_grounded()) << c.degrees;
        EXPECT_GT(p.z - landed.z, 5.0f) << c.degrees << " degrees: slid downhill";
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, Slopes,
                         ::testing::Values(SlopeCase{0, true}, SlopeCase{10, true}, SlopeCase{40, true},
                                           SlopeCase{60, false}),
                         [](const ::testing::TestParamInfo<SlopeCase>& i) {
                             return case_name_of("%g degrees", static_cast<double>(i.param.degrees));
                         });

TEST_F(PhysicsTest, AWalkerWalksUpASlopeItCanStandOn) {
    GameObject* w = nullptr;
    run([&](Scene& s) {
        auto& slope = block(s, "Slope", {0, 0, 0}, {40, 1, 40});
        slope.transform().set_euler_angles({-20, 0, 0});  // rising toward +z
        slope.transform().set_position(slope.transform().up() * -0.5f);
        w = &walker(s, {0, 1, 0});
    });
    auto* cc = w->get_component<CharacterController>();
    walk(*cc, {}, 25);
    walk(*cc, {0, 0, 4}, 100);
    const Vec3 p = w->transform().position();
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_GT(p.z, 5.0f);
    EXPECT_NEAR(p.y, p.z * std::tan(20 * kDegToRad), 0.05f) << "on the slope, not above or inside it";
}

// The same traffic among 100 and among 5,000 colliders far away: the same
// movement, and not one more collider read or shape tested.
TEST_F(PhysicsTest, CollidersFarAwayCostTheBodiesNothing) {
    struct Outcome {
        std::vector<Vec3> where;
        size_t read = 0, tested = 0;
    };
    auto drive = [&](int far) {
        std::vector<GameObject*> bodies;
        run([&](Scene& s) {
            ground(s);
            block(s, "Wall", {0, 1, 6}, {20, 2, 0.3f});
            for (int i = 0; i < 20; ++i) {
                auto& b = s.create_object("Body");
                const int column = i % 5, row = i / 5;
                b.transform().set_position({float(column) * 3 - 6, 0.5f, float(row) * 3 - 4});
                b.add_component<SphereCollider>().radius = 0.5f;
                bodies.push_back(&b);
            }
            for (int i = 0; i < far; ++i) {
                const Vec3 at =
                    Quat::from_euler(0, float(i) * 7.3f, 0) * Vec3{0, 0, 500 + float(i % 100) * 20};
                auto& o = s.create_object("Far");
                o.transform().set_position(at);
                if (i % 2)
                    o.add_component<BoxCollider>().size = {5, 8, 5};
                else
                    o.add_component<SphereCollider>().is_trigger = true;
            }
        });
        for (size_t i = 0; i < bodies.size(); ++i)
            bodies[i]->add_component<Rigidbody>().velocity = {i % 2 ? 1.0f : -1.0f, 0, 6};
        Outcome out;
        for (int step = 0; step < 100; ++step) {
            physics_step();
            out.read += world().work().colliders_read;
            out.tested += world().work().shape_tests;
        }
        for (GameObject* b : bodies) out.where.push_back(b->transform().position());
        return out;
    };
    const Outcome few = drive(100);
    const Outcome many = drive(5000);
    EXPECT_GT(few.tested, 0u);
    EXPECT_EQ(many.read, few.read);
    EXPECT_EQ(many.tested, few.tested);
    ASSERT_EQ(many.where.size(), few.where.size());
    for (size_t i = 0; i < few.where.size(); ++i) EXPECT_EQ(many.where[i], few.where[i]) << i;
    EXPECT_LT(few.where[0].z, 6 - 0.15f - 0.5f + 1e-3f) << "the wall stops them";
}

}  // namespace
}  // namespace uw::testing

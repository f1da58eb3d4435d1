// Physics world: triggers, collisions, the character controller, casts.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "support/CaseNames.h"

namespace uw::testing {
namespace {

// The zone reaches from z = 4 to z = 6 and the walker goes 10 m in 20 steps, so it passes right
// through and both an enter and an exit must show up. The journal is not cleared on the way, so
// its order covers the whole walk.
TEST_F(PhysicsTest, BothSidesHearAWalkerComeInAndGoOut) {
    GameObject* w = nullptr;
    run([&](Scene& s) {
        zone(s, {0, 0, 5});
        w = &walker(s, {0, 0, 0});
    });
    auto* cc = w->get_component<CharacterController>();
    physics_step();
    // The first step, with the walker still well short of the zone, must leave the journal empty;
    // otherwise the search below for the first entry would stop at step 1.
    EXPECT_TRUE(events.empty());
    // 0.5 m a step: the capsule (radius 0.5) touches the zone (z from 4) after 7 steps.
    std::vector<int> entered_at;
    for (int i = 1; i <= 20; ++i) {
        cc->move({0, 0, 0.5f});
        physics_step();
        // Events stay in the journal once written, so the second condition is what keeps the first
        // step only. At i = 7 the walker is at z = 3.5 and its front is at exactly 4: touching
        // already counts as being inside.
        if (!events.empty() && entered_at.empty()) entered_at.push_back(i);
    }
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(entered_at.front(), 7);
    EXPECT_EQ(events[0], "Zone: enter Walker");  // the trigger's side first
    EXPECT_EQ(events[1], "Walker: enter Zone");
    EXPECT_EQ(events[2], "Zone: exit Walker");
    EXPECT_EQ(events[3], "Walker: exit Zone");
}

// A jump is judged by where the body ends up: one step after set_position the enter or the exit is
// there, although the crate was never moved through the space between.
TEST_F(PhysicsTest, ATeleportedBodyEntersAndLeavesInOneStepEach) {
    GameObject* crate = nullptr;
    run([&](Scene& s) {
        zone(s, {10, 0, 0});
        crate = &make(s, "Crate", {0, 0, 0});
        crate->add_component<SphereCollider>();
        // The body makes the crate a thing that can meet a zone at all; being kinematic, it stays
        // where the test puts it and does not fall.
        crate->add_component<Rigidbody>().is_kinematic = true;
    });
    physics_step();
    crate->transform().set_position({10, 0, 0});
    physics_step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone: enter Crate", "Crate: enter Zone"}));
    events.clear();
    physics_step();
    EXPECT_TRUE(events.empty()) << "staying inside says nothing";
    crate->transform().set_position({-10, 0, 0});
    physics_step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone: exit Crate", "Crate: exit Zone"}));
}

// Both colliders sit at the origin and overlap fully, but neither object has a Rigidbody or a
// CharacterController, so the pair is not reported, on the first step or on the second.
TEST_F(PhysicsTest, ThingsThatStandStillNeverMeet) {
    run([&](Scene& s) {
        zone(s, {0, 0, 0});
        make(s, "Post", {0, 0, 0}).add_component<SphereCollider>();
    });
    physics_step();
    physics_step();
    EXPECT_TRUE(events.empty());
}

// Goes through the ways a pair can end without anyone moving: the collider disabled, the zone's
// object switched off, the walker destroyed. Each must give both sides their exit, the zone's side
// first.
TEST_F(PhysicsTest, ADisabledOrDestroyedColliderLeavesItsTriggersAtOnce) {
    GameObject* w = nullptr;
    GameObject* z = nullptr;
    run([&](Scene& s) {
        z = &zone(s, {0, 0, 0});
        // Placed 1 m down so that the capsule overlaps the zone, which spans y = -1 to 1, from the
        // first step on.
        w = &walker(s, {0, -1, 0});
    });
    physics_step();
    ASSERT_EQ(events.size(), 2u);
    events.clear();

    auto* cc = w->get_component<CharacterController>();
    cc->set_enabled(false);
    // No physics_step comes before this check: the exits are sent from inside set_enabled itself.
    // Coming back is different, since the enters further down are looked for only after a step.
    EXPECT_EQ(events, (std::vector<std::string>{"Zone: exit Walker", "Walker: exit Zone"}));
    events.clear();
    physics_step();
    EXPECT_TRUE(events.empty()) << "a disabled collider is not seen";
    cc->set_enabled(true);
    physics_step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone: enter Walker", "Walker: enter Zone"}));
    events.clear();

    z->set_active(false);  // the zone itself goes: same thing from its side
    EXPECT_EQ(events, (std::vector<std::string>{"Zone: exit Walker", "Walker: exit Zone"}));
    z->set_active(true);
    physics_step();
    // Throws away the enters caused by switching the zone on again, so that the last check sees
    // nothing but the exits of the destroyed walker.
    events.clear();

    engine.destroy(*w);
    physics_step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone: exit Walker", "Walker: exit Zone"}));
    // The world must not keep a pair that names a destroyed object, even after its exit was
    // reported.
    EXPECT_TRUE(world().trigger_pairs().empty());
}

TEST_F(PhysicsTest, LayersThatIgnoreEachOtherNeverMeet) {
    GameObject* w = nullptr;
    run([&](Scene& s) {
        zone(s, {0, 0, 0}).set_layer(3);
        w = &walker(s, {0, -1, 0});
        w->set_layer(5);
    });
    world().ignore_layer_collision(3, 5);
    physics_step();
    EXPECT_TRUE(events.empty());
    // The layers are given the other way round from the call that set the rule: the pair has no
    // order, so (5, 3) lifts what (3, 5) set. The walker has been in the zone all along, and its
    // enter comes with the next step.
    world().ignore_layer_collision(5, 3, false);
    physics_step();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(PhysicsTest, OverlapsAreKeptUntestedWhileNothingChangesAndALayerChangeCountsAtOnce) {
    GameObject* w = nullptr;
    run([&](Scene& s) {
        zone(s, {0, 0, 0}, {4, 2, 4});
        w = &walker(s, {0, -1, 0});
        block(s, "Post", {1.5f, 1, 1.5f}, {0.2f, 2, 0.2f});
    });
    world().ignore_layer_collision(0, 5);
    physics_step();
    ASSERT_EQ(events, (std::vector<std::string>{"Zone: enter Walker", "Walker: enter Zone"}));
    events.clear();
    for (int i = 0; i < 5; ++i) {
        // Put where it stands, to the bit: that is no move.
        w->transform().set_position(w->transform().position());
        physics_step();
        EXPECT_EQ(world().last_narrow_tests(), 0u) << "step " << i;
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(world().trigger_pairs().size(), 1u);
    // Onto a layer the zone's never meets, and back: the next step each time.
    w->set_layer(5);
    physics_step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone: exit Walker", "Walker: exit Zone"}));
    EXPECT_TRUE(world().trigger_pairs().empty());
    events.clear();
    w->set_layer(0);
    physics_step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone: enter Walker", "Walker: enter Zone"}));
}

// The ground's top face is at y = 0, so a ball of radius 0.5 rests with its centre at 0.5.
// Comparing the whole journal makes a second hit, from a bounce or from lying there, fail the
// test.
TEST_F(PhysicsTest, AFallingBodyHitsTheGroundOnceAndRestsOnIt) {
    GameObject* ball = nullptr;
    run([&](Scene& s) {
        auto& ground = make(s, "Ground", {0, -0.5f, 0});
        ground.add_component<BoxCollider>().size = {100, 1, 100};
        ball = &make(s, "Ball", {0, 3, 0});
        ball->add_component<SphereCollider>();
        ball->add_component<Rigidbody>();
    });
    for (int i = 0; i < 150; ++i) physics_step();
    EXPECT_EQ(events, (std::vector<std::string>{"Ground: hit Ball", "Ball: hit Ground"}));
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(ball->get_component<Rigidbody>()->velocity.y, 0.0f, 0.25f);
}

// The Rigidbody is on the car, the box on its child. The collider's own object hears the hit
// first, then the object with the body, then the other side, which is told of the hull and not of
// the car.
TEST_F(PhysicsTest, TheBodyOfAChildColliderHearsItsCollisionsToo) {
    GameObject* car = nullptr;
    run([&](Scene& s) {
        car = &make(s, "Car", {0, 0, 0});
        // There is no ground in this scene; with gravity on, the car would drop away on its way to
        // the person.
        car->add_component<Rigidbody>().use_gravity = false;
        auto& hull = make(s, "Hull", {0, 0, 0});
        hull.set_parent(car);
        hull.add_component<BoxCollider>().size = {2, 1, 4};
        auto& person = make(s, "Collider", {0, 0, 6});
        person.add_component<CapsuleCollider>();
    });
    car->get_component<Rigidbody>()->velocity = {0, 0, 10};
    for (int i = 0; i < 30; ++i) physics_step();
    EXPECT_EQ(events,
              (std::vector<std::string>{"Hull: hit Collider", "Car: hit Collider", "Collider: hit Hull"}));
    // The person's near side is at z = 5.5 and the hull reaches 2 m ahead of the car's centre, so
    // the car may get to 3.5, with 1 cm allowed.
    EXPECT_LT(car->transform().position().z, 6.0f - 0.5f - 2.0f + 0.01f) << "stopped by the person";
}

TEST_F(PhysicsTest, AWalkerSlidesAlongAWallItWalksInto) {
    GameObject* w = nullptr;
    run([&](Scene& s) {
        // A wall whose face is the plane x = 2.
        make(s, "Wall", {2.5f, 1, 0}).add_component<BoxCollider>().size = {1, 4, 40};
        w = &walker(s, {0, 0, 0});
    });
    auto* cc = w->get_component<CharacterController>();
    uint8_t flags = 0;
    // Each move returns flags for itself alone, so they are gathered over the whole walk. Forty
    // moves of 0.2 ask for 8 m on both axes; x is held at 2 - 0.5 = 1.5 from the eighth move on,
    // while z gets its full 8. No physics_step is needed, as move finds the wall itself.
    for (int i = 0; i < 40; ++i) flags |= cc->move({0.2f, 0, 0.2f});
    const Vec3 p = w->transform().position();
    EXPECT_NEAR(p.x, 1.5f, 1e-3f) << "held at the wall by its radius";
    EXPECT_NEAR(p.z, 8.0f, 1e-3f) << "kept all of the move along the wall";
    EXPECT_TRUE(flags & kCollidedSides);
    EXPECT_FALSE(cc->is_grounded());
}

TEST_F(PhysicsTest, AWalkerStandsOnTheGroundAndIsBlockedByAThinPost) {
    GameObject* w = nullptr;
    run([&](Scene& s) {
        make(s, "Ground", {0, -0.5f, 0}).add_component<BoxCollider>().size = {50, 1, 50};
        auto& post = make(s, "Post", {0, 1, 3});
        auto& cap = post.add_component<CapsuleCollider>();
        cap.radius = 0.05f;
        cap.height = 4;
        w = &walker(s, {0, 0.2f, 0});
    });
    auto* cc = w->get_component<CharacterController>();
    cc->move({0, -1, 0});
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_NEAR(w->transform().position().y, 0.0f, 1e-4f);
    cc->move({0, 0, 10});  // one big move, straight at the post
    // The post is only 0.1 m thick and the move ends 7 m behind it, so testing the end position
    // alone would miss it. Contact is at 3 - 0.5 - 0.05 = 2.45, just under this bound.
    EXPECT_LT(w->transform().position().z, 3.0f - 0.5f);
}

// A segment that ends exactly on a surface hits it; one that stops just
// short, or that starts inside, does not.
struct CastCase {
    const char* what;
    int shape;  // 0 sphere, 1 box, 2 turned box, 3 capsule side, 4 capsule cap
    Vec3 start, end;
    bool hits;
    // Measured from the start of the segment to the hit; read only when a hit is expected.
    float distance;
    // Left at zero where no single normal is right, which skips the check.
    Vec3 normal;
};

class LineCast : public PhysicsTest, public ::testing::WithParamInterface<CastCase> {};

// Puts one shape at the origin, casts one segment at it and compares the outcome. A case that
// rightly misses ends early, because distance and normal mean nothing then.
TEST_P(LineCast, AtTheEdges) {
    const CastCase& c = GetParam();
    run([&](Scene& s) {
        GameObject& o = s.create_object("Target");
        o.transform().set_position({0, 0, 0});
        switch (c.shape) {
            case 0:
                o.add_component<SphereCollider>().radius = 1;
                break;
            case 1:
                o.add_component<BoxCollider>().size = {2, 2, 2};
                break;
            case 2:
                o.add_component<BoxCollider>().size = {2, 2, 2};
                o.transform().set_euler_angles({0, 45, 0});
                break;
            // Cases 3 and 4 build the same capsule; the two numbers only tell whether its side or
            // its cap is aimed at.
            default: {
                auto& cap = o.add_component<CapsuleCollider>();
                cap.radius = 1;
                cap.height = 4;  // core from y = -1 to y = 1
            }
        }
    });
    RaycastHit hit;
    const bool got = world().linecast(c.start, c.end, hit);
    ASSERT_EQ(got, c.hits) << c.what;
    if (!got) return;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
    if (c.normal.sqr_length() > 0) {  // a corner has no one normal
        EXPECT_TRUE(near(hit.normal, c.normal, 1e-4f)) << c.what << " normal " << to_text(hit.normal);
    }
    EXPECT_EQ(hit.game_object()->name(), "Target");
}

// How far the corner of the turned box is from its centre: the half sizes are 1 and 1, and the 45
// degree turn brings that corner onto the z axis.
const float kDiag = std::sqrt(2.0f);

INSTANTIATE_TEST_SUITE_P(
    EachShape, LineCast,
    ::testing::Values(
        CastCase{"sphere, ends on it", 0, {0, 0, -5}, {0, 0, -1}, true, 4, {0, 0, -1}},
        CastCase{"sphere, stops short", 0, {0, 0, -5}, {0, 0, -1.001f}, false, 0, {}},
        CastCase{"sphere, grazes it", 0, {1, 0, -5}, {1, 0, 5}, true, 5, {1, 0, 0}},
        CastCase{"sphere, starts inside", 0, {0, 0, 0.5f}, {0, 0, 5}, false, 0, {}},
        CastCase{"sphere, starts on it heading in", 0, {0, 0, -1}, {0, 0, 5}, true, 0, {0, 0, -1}},
        CastCase{"box, ends on a face", 1, {0, 5, 0}, {0, 1, 0}, true, 4, {0, 1, 0}},
        CastCase{"box, stops short", 1, {0, 5, 0}, {0, 1.001f, 0}, false, 0, {}},
        CastCase{"box, along an edge", 1, {1, 1, -5}, {1, 1, 5}, true, 4, {0, 0, -1}},
        CastCase{"box, just past an edge", 1, {1.001f, 1, -5}, {1.001f, 1, 5}, false, 0, {}},
        CastCase{"box, starts inside", 1, {0, 0, 0}, {0, 0, 5}, false, 0, {}},
        CastCase{"turned box, ends on its corner", 2, {0, 0, -5}, {0, 0, -kDiag}, true, 5 - kDiag, {}},
        CastCase{"turned box, ends on a face",
                 2,
                 {-3, 0, -3},
                 {-0.7071068f, 0, -0.7071068f},
                 true,
                 3 * kDiag - 1,
                 {-0.7071068f, 0, -0.7071068f}},
        CastCase{"capsule, ends on its side", 3, {-5, 0.5f, 0}, {-1, 0.5f, 0}, true, 4, {-1, 0, 0}},
        CastCase{"capsule, ends on its cap", 4, {0, 6, 0}, {0, 2, 0}, true, 4, {0, 1, 0}},
        CastCase{"capsule, stops short of its cap", 4, {0, 6, 0}, {0, 2.001f, 0}, false, 0, {}},
        CastCase{"capsule, starts inside", 3, {0, 0, 0}, {5, 0, 0}, false, 0, {}}),
    ByWhat());

TEST_F(PhysicsTest, CastsAndOverlapsChooseWhatTheySee) {
    GameObject* shooter = nullptr;
    run([&](Scene& s) {
        shooter = &walker(s, {0, 0, 0});
        auto& hand = make(s, "Hand", {0, 1, 0.6f});
        hand.set_parent(shooter);
        hand.add_component<SphereCollider>().radius = 0.2f;
        zone(s, {0, 1, 5});
        auto& wall = make(s, "Wall", {0, 1, 10});
        wall.add_component<BoxCollider>().size = {4, 4, 1};
        wall.set_layer(7);
    });
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 1, 0}, {0, 0, 1}, hit, 50, {kAllLayers, QueryTriggers::Ignore, shooter}));
    EXPECT_EQ(hit.game_object()->name(), "Wall") << "its own colliders and the zone are not seen";
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    ASSERT_TRUE(
        world().raycast({0, 1, 0}, {0, 0, 1}, hit, 50, {kAllLayers, QueryTriggers::Collide, shooter}));
    EXPECT_EQ(hit.game_object()->name(), "Zone");
    EXPECT_FALSE(
        world().raycast({0, 1, 0}, {0, 0, 1}, hit, 50, {~layer_mask(7), QueryTriggers::Ignore, shooter}));
    ASSERT_TRUE(world().raycast({0, 1, -3}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.game_object()->name(), "Walker");

    const auto near_hand = world().overlap_sphere({0, 1, 0.55f}, 0.1f);
    ASSERT_EQ(near_hand.size(), 2u);
    EXPECT_EQ(near_hand[0]->name(), "Walker");
    EXPECT_EQ(near_hand[1]->name(), "Hand");
    EXPECT_TRUE(
        world().overlap_box({0, 1, 5}, {0.1f, 0.1f, 0.1f}, {}, {kAllLayers, QueryTriggers::Ignore}).empty());
    EXPECT_EQ(
        world().overlap_box({0, 1, 5}, {0.1f, 0.1f, 0.1f}, {}, {kAllLayers, QueryTriggers::Collide}).size(),
        1u);
    // The broad look before casts: bounds alone, through the same filter.
    EXPECT_TRUE(world().any_within({-0.1f, 0.9f, 9.4f}, {0.1f, 1.1f, 9.6f}));
    EXPECT_FALSE(world().any_within({-0.1f, 0.9f, 9.4f}, {0.1f, 1.1f, 9.6f}, {~layer_mask(7)}));
    EXPECT_FALSE(world().any_within({-0.1f, 0.9f, 4.9f}, {0.1f, 1.1f, 5.1f}));
    EXPECT_TRUE(
        world().any_within({-0.1f, 0.9f, 4.9f}, {0.1f, 1.1f, 5.1f}, {kAllLayers, QueryTriggers::Collide}));
    EXPECT_FALSE(world().any_within({0.1f, 1.1f, 0.5f}, {-0.1f, 0.9f, 0.7f},
                                    {kAllLayers, QueryTriggers::Ignore, shooter}))
        << "its own colliders are not seen, whichever way round the corners are given";
    EXPECT_TRUE(world().any_within({0.1f, 1.1f, 0.5f}, {-0.1f, 0.9f, 0.7f}));
    // Queries see objects where they stand now, not where the last step left them.
    shooter->transform().set_position({20, 0, 0});
    EXPECT_TRUE(world().overlap_sphere({0, 1, 0.55f}, 0.1f).empty());
    EXPECT_FALSE(world().any_within({-0.1f, 0.9f, 0.5f}, {0.1f, 1.1f, 0.7f}));
}

// Walks the same twelve paths twice, changing only how candidate pairs are found, and compares the
// journals entry by entry, so a pair that is lost, added or reported in another order fails.
TEST_F(PhysicsTest, TheGridAndTheAllPairsTestFindTheSamePairs) {
    std::vector<GameObject*> walkers;
    run([&](Scene& s) {
        for (int i = 0; i < 40; ++i) {
            const int column = i % 8, row = i / 8;
            zone(s, {float(column) * 6.0f, 0, float(row) * 6.0f}, {3, 2, 3});
        }
        make(s, "Ground", {20, -0.5f, 20}).add_component<BoxCollider>().size = {200, 1, 200};
        for (int i = 0; i < 12; ++i) walkers.push_back(&walker(s, {float(i) * 3.5f, 0, float(i) * 2.0f}));
    });
    std::vector<std::string> grid_events, brute_events;
    for (int pass = 0; pass < 2; ++pass) {
        world().set_broad_phase(pass == 0 ? PhysicsWorld::BroadPhase::Grid
                                          : PhysicsWorld::BroadPhase::AllPairs);
        // Puts the walkers back at their starting points. The two steps that follow report the
        // exits and enters caused by this jump, and clearing the journal keeps them out of the
        // comparison.
        for (int i = 0; i < 12; ++i)
            walkers[i]->transform().set_position({float(i) * 3.5f, 0, float(i) * 2.0f});
        physics_step();
        physics_step();
        events.clear();  // both passes now stand in the same place
        for (int step = 0; step < 60; ++step) {
            for (size_t i = 0; i < walkers.size(); ++i)
                walkers[i]->get_component<CharacterController>()->move(
                    {0.3f, -0.1f, (i % 2 ? 0.25f : -0.25f)});
            physics_step();
        }
        (pass == 0 ? grid_events : brute_events) = events;
    }
    // Two empty journals would be equal as well; this makes sure that the walk really crossed
    // zones.
    EXPECT_GT(grid_events.size(), 20u);
    EXPECT_EQ(grid_events, brute_events);
}

}  // namespace
}  // namespace uw::testing

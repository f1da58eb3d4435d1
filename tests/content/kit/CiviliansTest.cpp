// Kit civilians on the street: one walks back and forth between its
// points until a kit car runs it over; a straight walker goes its way and
// turns at a wall.

#include <gtest/gtest.h>

#include <cmath>

#include "combat/EnemyBehaviour.h"
#include "combat/Papolation.h"
#include "content/SceneKit.h"
#include "content/kit/Civilians.h"
#include "content/kit/KitScene.h"
#include "content/kit/Vehicles.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"

namespace kit_test {
namespace {

using uw::Vec3;

class KitCivilians : public KitScene {};

TEST_F(KitCivilians, ACivilianWalksBetweenItsPointsUntilACarRunsItOver) {
    kit::Civilian c;
    kit::Car car;
    const Vec3 a{0, 0, 14}, b{0, 0, 24};
    build(
        [&](Where& w) {
            kit::CivilianOptions o;
            // It starts at z 19, halfway between the points at z 14 and z 24, so reaching both
            // means turning round at least once.
            o.where = {{1, 0, 19}};
            o.points = {&kit::civilian_point(w.scene, &w.world, "PointA", a),
                        &kit::civilian_point(w.scene, &w.world, "PointB", b)};
            c = kit::civilian(w.scene, &w.world, w.stage, o);
            // The car stands at x 0 and build puts the player at x 2.2, right beside it, ready for
            // the Enter tap below.
            car = kit::car(w.scene, &w.world, w.stage, {.where = {{0, 0, 2}, 0}});
        },
        1, 1, {2.2f, 0, 2});
    ASSERT_TRUE(errors().empty()) << errors().front();

    // Both points reached, and sent on from each.
    bool near_a = false, near_b = false;
    // Counts how often currentPosition differs from the frame before; until evaluates its
    // condition once per frame, so no frame is skipped.
    int sent_on = 0;
    int32_t heading_for = c.walk->currentPosition;
    ASSERT_TRUE(until(
        [&] {
            const Vec3 at = c.root->transform().position();
            // Latched, because the civilian cannot be near both at once: the points are 10 m apart
            // and the limit is 1.5 m.
            near_a = near_a || uw::distance(at, a) < 1.5f;
            near_b = near_b || uw::distance(at, b) < 1.5f;
            if (c.walk->currentPosition != heading_for) ++sent_on;
            heading_for = c.walk->currentPosition;
            return near_a && near_b && sent_on >= 2;
        },
        30));
    EXPECT_EQ(c.animator->current_state(), "walk");

    // The Ref turns empty once the civilian is destroyed, which a plain pointer would not show;
    // hence the test of who before who->isDead below.
    const uw::Ref<EnemyBehaviour> who(c.enemy);
    tap("Enter");
    seconds(1.2);
    ASSERT_TRUE(game().car) << "at the wheel";
    stick(0, 1);
    const bool struck = until([&] { return !who || who->isDead; }, 8);
    // Let go before the assertion, which leaves the test at once when it fails.
    stick(0, 0);
    ASSERT_TRUE(struck) << "driven up the street it walks";
    ASSERT_TRUE(who) << "it lies there for a while";
    seconds(0.1);
    EXPECT_TRUE(c.animator->current_state() == "Die" || c.animator->current_state() == "Die2");
    seconds(2.1);
    EXPECT_FALSE(who) << "then it is gone";
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(KitCivilians, AStraightWalkerGoesAheadAndTurnsAtAWall) {
    kit::Walker walker;
    build([&](Where& w) {
        walker = kit::straight_walker(w.scene, &w.world, {.where = {{20, 0, 0}, 0}, .speed = 2});
        uw::GameObject& wall = kit::object(w.scene, &w.world, "Wall", {20, 1.5f, 6});
        // The near face is at z 6 - 0.5 = 5.5. At 2 m/s the 11 s run below covers 22 m, so a
        // walker heading north that ignored the wall would end far beyond it.
        wall.add_component<uw::BoxCollider>().size = {40, 3, 1};
    });
    ASSERT_TRUE(errors().empty()) << errors().front();
    const Vec3 from = walker.root->transform().position();
    seconds(1);
    EXPECT_NEAR(uw::distance(walker.root->transform().position(), from), 2, 0.2f) << "two metres a second";
    // Whichever way it set off, it never walks through the wall.
    seconds(10);
    EXPECT_LT(walker.root->transform().position().z, 5.5f);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

}  // namespace
}  // namespace kit_test

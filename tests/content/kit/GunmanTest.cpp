// A kit gunman in a fight: quiet until the player walks into the firing
// zone, then its turret wears the player down, and shot dead it counts
// the mission's objective.

#include <gtest/gtest.h>

#include <string>

#include "combat/EnemyBehaviour.h"
#include "combat/TerrorBehaviour1.h"
#include "content/kit/Gunman.h"
#include "content/kit/KitScene.h"
#include "content/kit/Zones.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/SimpleTurret.h"
#include "platform/physics/SphereCollider.h"

namespace kit_test {
namespace {

using uw::Vec3;

class KitGunman : public KitScene {};

TEST_F(KitGunman, EngagesOnceTheFiringStartsHurtsThePlayerAndShotDeadCountsTheObjective) {
    kit::Gunman g;
    build([&](Where& w) {
        kit::firing_start(w.scene, &w.mission, {0, 0, 6}, {6, 3, 2});
        kit::GunmanOptions o;
        // The firing zone is at z 6 and the gunman at z 17, so the player who steps in is still
        // about 11 m away and shoots from there.
        o.where = {{0, 0, 17}, 180};
        g = kit::gunman(w.scene, &w.mission, w.stage, o);
    });
    ASSERT_TRUE(errors().empty()) << errors().front();
    EXPECT_TRUE(g.body->has_clip("SlowmotionDieStanding"));

    // Two things are checked apart: the turret has already picked its target, yet no damage is
    // done before isGameStart is set.
    seconds(2);
    EXPECT_EQ(g.turret->target.get(), player) << "in its sight";
    EXPECT_EQ(player_health->health(), 100) << "but it holds its fire until the gunfight starts";

    ASSERT_TRUE(walk_to({0, 0, 6}));
    EXPECT_TRUE(game().isGameStart);
    ASSERT_TRUE(until([&] { return player_health->health() < 100; }, 4)) << "its shots reach the player";
    EXPECT_TRUE(g.brain->isfire);

    // Aimed first, because the shot goes where the crosshair points. Fire is then held for
    // repeated shots: at 20 damage each, five hits add up to 100.
    turn_to(g.root->transform().position());
    input().press("Fire");
    const bool shot_dead = until([&] { return g.enemy->isDead; }, 4);
    // Released before the assertion, so the button is not left held if the wait failed.
    input().release("Fire");
    ASSERT_TRUE(shot_dead) << "five pistol hits";
    EXPECT_GT(player_health->health(), 80) << "a fair fight at ten metres";
    // build was left at its default of one objective, so a single death takes the count from 1 to
    // 0 and wins the mission.
    ASSERT_TRUE(until([&] { return game().Objectives == 0; }, 1));
    EXPECT_EQ(game().GameStatus, "Win");
    EXPECT_FALSE(g.turret->enabled());
    EXPECT_FALSE(g.sight->enabled()) << "its sight, not its head, switched off";
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(KitGunman, ThreeOfThemKillAPlayerWhoStandsInTheOpenButNotAtOnce) {
    build([&](Where& w) {
        // The zone is laid on the player's own starting point, so the fight begins without a step;
        // the player neither moves nor shoots in this test.
        kit::firing_start(w.scene, &w.mission, {0, 0, 0});
        for (int k = 0; k < 3; ++k) {
            kit::GunmanOptions o;
            o.name = "Gunman" + std::to_string(k + 1);
            // For k = 0, 1 and 2 the x comes out as -6, 0 and 6, so they face the player in a row
            // 15 m to the north.
            o.where = {{-6.0f + 6.0f * static_cast<float>(k), 0, 15}, 180};
            kit::gunman(w.scene, &w.mission, w.stage, o);
        }
    });
    ASSERT_TRUE(errors().empty()) << errors().front();
    seconds(5);
    // GameStatus stays empty until the mission is won or lost.
    EXPECT_FALSE(game().GameStatus) << "time enough to fight back or take cover";
    EXPECT_LT(player_health->health(), 100);
    ASSERT_TRUE(until([&] { return game().GameStatus.has_value(); }, 20)) << "but not for ever";
    EXPECT_EQ(game().GameStatus, "Loose");
}

}  // namespace
}  // namespace kit_test

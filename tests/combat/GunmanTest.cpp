// The scripted gunman on a small street: when it engages, how it runs and
// arrives, its range, its weapon switch and the turret that reads it, its
// commands, and the clips its hit and death reactions pick.

#include <algorithm>
#include <cmath>

#include "support/CombatFixture.h"

namespace combat_test {
namespace {

using uw::Quat;

// Tests keep the gunman under test in `g` and drive it in two ways: through the game, by starting
// the shooting and moving the player, or by calling its commands directly. Results are read from
// its flags, from the clip showing and from counts of exact log lines, so changing the text of a
// log message breaks tests here.
class GunmanTest : public CombatTest {
protected:
    Gunman g;

    // Replaces `g` with the gunman of a newly built street. Tests that need something else in the
    // scene, or must alter the gunman before the street starts, call `street` themselves.
    Gunman& one(const GunmanPlan& plan = {}, int32_t mission = 1) {
        street([&](Scene& s) { g = gunman(s, plan); }, mission);
        return g;
    }
    void start_shooting() { game().isGameStart = true; }
    void put_player(Vec3 at) { player->transform().set_position(at); }
    size_t shots() const { return engine.active_scene()->find_all<uw::Projectile>().size(); }
};

// ---- the firing phase

TEST_F(GunmanTest, BelowLevelTwoItEngagesAtOnceFromLevelTwoItRunsFirst) {
    struct Case {
        int32_t level;
        bool runs;
    };
    // The levels sit on both sides of the boundary between 1 and 2. The log is cleared for each,
    // since the counts below are meant per gunman.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE("enemy level " + std::to_string(c.level));
        forget();
        engine.log().clear();
        one({.at = {0, 0, 20}, .enemyLevel = c.level, .waypoints = {{10, 0, 20}}});
        frames(10);
        EXPECT_EQ(logged_starting("target: "), 0u) << "nothing before the shooting starts";
        EXPECT_TRUE(g.brain->isFirstTime);

        start_shooting();
        frames(1);
        EXPECT_FALSE(g.brain->isFirstTime);
        EXPECT_EQ(g.brain->moveFlag, c.runs);
        // The line "3" marks the start of a run, so its count tells how many runs have begun.
        EXPECT_EQ(logged("3"), c.runs ? 1u : 0u);
        EXPECT_EQ(logged_starting("target: ") > 0, !c.runs);
        if (!c.runs) continue;
        EXPECT_FALSE(g.brain->isfire) << "the attack command switches the weapon off";
        // Stopping 2 short leaves 8 units, or 4 seconds of running, so one second is left over for
        // it to engage.
        seconds(5);  // 10 units at 2 a second, arriving 2 short
        EXPECT_FALSE(g.brain->moveFlag);
        // The id has moved past the only waypoint, number 0, once that was reached.
        EXPECT_EQ(g.brain->waypointId, 1);
        EXPECT_GT(logged_starting("target: "), 0u) << "it engages on arrival";
        EXPECT_EQ(logged("3"), 1u) << "the firing phase starts once per gunman";
    }
}

TEST_F(GunmanTest, ARunCoversTwoUnitsASecondAndArrivesOnlyInsideTwoUnits) {
    // Frames of 1/64 s, so that every step of the run is exact.
    engine.set_frame_time(1.0 / 64);
    one({.at = {0, 0, 0}, .heading = 0, .enemyLevel = 2, .waypoints = {{0, 0, 3}}, .with_turret = false});
    put_player({0, 0, -30});
    start_shooting();
    frames(32);  // half a second
    EXPECT_FLOAT_EQ(g.brain->moveSpeed, 3) << "what it says, not what it does";
    EXPECT_EQ(g.root->transform().position(), (Vec3{0, 0, 1}));
    EXPECT_TRUE(g.brain->moveFlag) << "exactly 2.0 from the waypoint is still on the way";
    EXPECT_EQ(logged_starting("target: "), 0u);
    frames(1);
    EXPECT_FALSE(g.brain->moveFlag);
    EXPECT_EQ(logged_starting("target: "), 1u);
    frames(30);
    EXPECT_EQ(logged_starting("target: "), 1u) << "the target is said once, not at every step";
}

TEST_F(GunmanTest, ARunTowardAPointTheSetLacksIsSaidOnceAndTheGunmanStands) {
    // Level 2 makes the gunman want to run, and the empty set gives it nowhere to go.
    one({.at = {0, 0, 20}, .enemyLevel = 2, .waypoints = {}, .with_turret = false});
    start_shooting();
    frames(5);
    EXPECT_FALSE(g.brain->moveFlag);
    // Comparing the whole list shows both that five frames produced the message once and that
    // nothing else went wrong.
    EXPECT_EQ(errors(), std::vector<std::string>{"TerrorBehaviour1 on \"Gunman\": no waypoint 0 to run to"});
    EXPECT_EQ(g.root->transform().position(), (Vec3{0, 0, 20}));
}

// ---- engaging

TEST_F(GunmanTest, ThePlayerStandingExactlyAtShotRangeIsOutOfRange) {
    struct Case {
        float distance;
        bool in_range;
    };
    // The player stands at the origin, so the gunman's z is the distance itself. The range check
    // is strict: 10 against a range of 10 fails, 9.99 passes.
    for (const Case c : {Case{10, false}, Case{9.99f, true}}) {
        SCOPED_TRACE("player at " + std::to_string(c.distance));
        forget();
        engine.log().clear();
        one({.at = {0, 0, c.distance}, .shotRange = 10});
        start_shooting();
        seconds(0.5);
        EXPECT_EQ(g.brain->isfire, c.in_range);
        EXPECT_EQ(logged("shoot"), c.in_range ? 1u : 0u);
        EXPECT_EQ(showing(*g.body), c.in_range ? "ShootForward" : "LookAround2");
    }
}

TEST_F(GunmanTest, TheWeaponStaysOnAsThePlayerLeavesRangeAndComesBackWithEachPosePlayedOnce) {
    // The distances to follow are 8, 13 and 8 again, against a range of 10.
    one({.at = {0, 0, 8}, .shotRange = 10});
    start_shooting();
    seconds(1);
    ASSERT_TRUE(g.brain->isfire);
    EXPECT_EQ(logged("shoot"), 1u);
    EXPECT_EQ(showing(*g.body), "ShootForward");

    put_player({0, 0, -5});  // 13 away
    seconds(1);
    EXPECT_EQ(showing(*g.body), "LookAround2");
    // Leaving range changes the pose but does not clear `isfire`, so the turret keeps firing on
    // its own, wider reach.
    EXPECT_TRUE(g.brain->isfire);
    EXPECT_TRUE(g.brain->idleFirstTime);
    // Sampled a second after the player left, so a later fire time can only come from a shot made
    // out of range.
    const double fired = g.turret->last_fire_time();
    seconds(1);
    EXPECT_GT(g.turret->last_fire_time(), fired) << "out of shot range, still in the turret's";

    put_player({0, 0, 0});
    seconds(1);
    // The attack loop has stepped many times in this second; the pose is started on the change
    // into range, not on each step.
    EXPECT_EQ(logged("shoot"), 2u) << "the shooting pose once more, and only once";
    EXPECT_EQ(showing(*g.body), "ShootForward");
    EXPECT_TRUE(g.brain->isfire);
}

TEST_F(GunmanTest, FreezingStopsTheBodyButNotTheAttackLoopNorTheGun) {
    one({.at = {0, 0, 8}, .shotRange = 10});
    start_shooting();
    seconds(1);
    ASSERT_TRUE(g.brain->isfire);
    g.brain->doCommand(5);
    EXPECT_EQ(logged("2"), 1u);
    EXPECT_FALSE(g.body->enabled());
    EXPECT_FALSE(g.brain->enabled());

    put_player({8, 0, 8});  // off to its side
    const size_t steps = logged_starting("target: ");
    const double fired = g.turret->last_fire_time();
    seconds(2);
    EXPECT_EQ(logged_starting("target: "), steps) << "the loop goes on with the target it took up";
    EXPECT_GT(g.turret->last_fire_time(), fired);
    const Vec3 facing = g.root->transform().forward();
    EXPECT_NEAR(facing.x, 1, 0.01f) << "it turned to the player";
    EXPECT_NEAR(facing.y, 0, 1e-4f) << "in yaw only";
}

TEST_F(GunmanTest, ASkilledGunmanRelocatesAfterItsBurstsAndKeepsFiringAsItRuns) {
    struct Case {
        int32_t level;
        bool relocates;
    };
    for (const Case c : {Case{2, true}, Case{0, false}}) {
        SCOPED_TRACE("enemy level " + std::to_string(c.level));
        forget();
        engine.log().clear();
        // The waypoint is where the gunman already stands, so the run that opens the firing phase
        // at level 2 ends at once and the bursts begin without delay.
        one({.at = {0, 0, 8}, .enemyLevel = c.level, .waypoints = {{0, 0, 8}}, .shotRange = 10});
        g.brain->shotDelay = 0;
        start_shooting();
        frames(1);  // at its position already: it engages at once
        // The next position is elsewhere, still in range.
        engine.active_scene()->find_named("GunmanPoint0")->transform().set_position({0, 0, 2});
        double waited = 0;
        // The 20 seconds are simulated time. At level 0 the message does not come, so the loop
        // runs its full length and the burst count below covers all of it.
        while (logged("Bullets limit reached !") == 0 && waited < 20) {
            frames(1);
            waited += kFrame;
        }
        if (!c.relocates) {
            EXPECT_EQ(logged("Bullets limit reached !"), 0u);
            EXPECT_GT(g.brain->shootcount, 6) << "burst after burst where it stands";
            EXPECT_TRUE(g.brain->isfire);
            continue;
        }
        ASSERT_EQ(logged("Bullets limit reached !"), 1u);
        EXPECT_GE(g.brain->shootcount, 5);
        EXPECT_LE(g.brain->shootcount, 6);
        EXPECT_TRUE(g.brain->moveFlag);
        // The first run had no distance to cover but still logged its start, hence two.
        EXPECT_EQ(logged("3"), 2u) << "the firing phase's run, then this one";
        EXPECT_TRUE(g.brain->isfire) << "the burst that follows covers the run";
        EXPECT_TRUE(g.brain->shotFlag);
        const double fired = g.turret->last_fire_time();
        // The run is 6 - 2 = 4 units at 2 a second, so two seconds: it is still moving after one
        // and has arrived after two and a half.
        seconds(1);
        EXPECT_TRUE(g.brain->moveFlag);
        EXPECT_GT(g.turret->last_fire_time(), fired);
        seconds(1.5);  // 4 units to run
        EXPECT_FALSE(g.brain->moveFlag);
        EXPECT_LE(g.brain->shootcount, 1) << "a new attack loop";
    }
}

// ---- the turret

TEST_F(GunmanTest, InMissionsSevenNineAndTenTurretsFireBeforeTheShootingStarts) {
    // The shooting is not started here, so a shot fired can only be due to the mission number.
    for (int32_t mission = 1; mission <= 10; ++mission) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        forget();
        one({.at = {0, 0, 20}}, mission);
        seconds(1);
        EXPECT_EQ(g.turret->target.get(), player) << "the player is inside its sight";
        // The turret has a target yet the gunman has not switched its weapon on, which separates
        // having a target from being allowed to fire.
        EXPECT_FALSE(g.brain->isfire);
        const bool fires = mission == 7 || mission == 9 || mission == 10;
        // A fire time above zero stands for having fired at all.
        EXPECT_EQ(g.turret->last_fire_time() > 0, fires);
    }
}

TEST_F(GunmanTest, ATurretShootsFromTheRifleAtThePlayerOrAlongTheRifleInMissionSix) {
    struct Case {
        int32_t mission;
        Vec3 direction;
    };
    // Facing the player, the gunman looks down -z. The quarter turn given to the rifle below
    // points it along -x, so the two missions expect directions that cannot be confused.
    for (const Case c : {Case{1, {0, 0, -1}}, Case{6, {-1, 0, 0}}}) {
        SCOPED_TRACE("mission " + std::to_string(c.mission));
        forget();
        street(
            [&](Scene& s) {
                g = gunman(s, {.at = {0, 0, 20}});
                // Held across the chest, out of the capsule: along its own axis it
                // would miss the player.
                g.rifle->transform().set_local_rotation(Quat::from_euler(0, 90, 0));
            },
            c.mission);
        // Read before the frame that fires, to compare with where the projectile appears.
        const Vec3 from = g.rifle->transform().position();
        // Setting the flag directly skips the firing phase, so nothing but the turret is
        // exercised, and a single frame yields a single projectile.
        g.brain->isfire = true;
        frames(1);
        auto projectiles = engine.active_scene()->find_all<uw::Projectile>();
        ASSERT_EQ(projectiles.size(), 1u);
        EXPECT_TRUE(uw::near(projectiles[0]->direction, c.direction, 1e-3f));
        EXPECT_EQ(projectiles[0]->shooter.get(), g.root) << "the gunman's own colliders let it pass";
        EXPECT_EQ(g.turret->fire_point.get(), g.rifle) << "the rifle is kept as the fire point";
        EXPECT_EQ(g.turret->muzzle_location.get(), g.muzzle);
        EXPECT_TRUE(uw::near(projectiles[0]->transform().position(), from, 1e-4f));
    }
}

TEST_F(GunmanTest, ATurretsShotPassesItsOwnGunmanAndHitsThePlayer) {
    street([&](Scene& s) {
        g = gunman(s, {.at = {0, 0, 10}});
        g.rifle->transform().set_local_position({0, 1.0f, 0});  // inside the gunman's capsule
    });
    g.brain->isfire = true;
    seconds(1);
    EXPECT_LT(player_health->health(), 100);
    EXPECT_GE(logged("here: 100 Character (GameObject)"), 1u);
}

TEST_F(GunmanTest, TheTurretLetsGoOfAPlayerWhoLeavesItsSight) {
    one({.at = {0, 0, 20}});
    seconds(0.2);
    ASSERT_TRUE(g.turret->target);
    // This puts the player 60 units from the gunman instead of 20.
    put_player({0, 0, -40});
    seconds(0.2);
    EXPECT_FALSE(g.turret->target);
    // Losing its target makes the turret disable itself. It logs "Killed" although the player has
    // merely walked away.
    EXPECT_FALSE(g.turret->enabled());
    EXPECT_EQ(logged("Killed"), 1u);
}

// ---- commands and holds

TEST_F(GunmanTest, TheIdleHoldRunsOnAfterEightSecondsAndAPauseFreezesOnlyTheBody) {
    one({.at = {0, 0, 0}, .heading = 0, .waypoints = {{0, 0, 30}}, .with_turret = false});
    put_player({0, 0, -30});
    g.brain->SetWaypoints(0);
    g.brain->IdleAction("SitdownLookAround");
    EXPECT_EQ(logged("0:0"), 1u);
    // The two waits bracket the hold: nothing at 7.9 seconds, running by 8.1.
    seconds(7.9);
    EXPECT_FALSE(g.brain->moveFlag);
    seconds(0.2);
    EXPECT_TRUE(g.brain->moveFlag);
    EXPECT_EQ(g.brain->getcurPathtype(), 1);

    // The pause lasts one second: the body is still frozen after 0.5 and back after 1.1. The
    // waypoint 30 units off keeps the run going throughout.
    g.brain->SetPauseAnimation(1);
    EXPECT_FALSE(g.body->enabled());
    EXPECT_FLOAT_EQ(g.brain->moveSpeed, 0);
    const float z = g.root->transform().position().z;
    seconds(0.5);
    // `moveSpeed` reads 0 here, yet the gunman covers about a unit in half a second; the run does
    // not take its pace from that field.
    EXPECT_GT(g.root->transform().position().z, z + 0.9f) << "the run goes on";
    seconds(0.6);
    EXPECT_TRUE(g.body->enabled());
    EXPECT_FLOAT_EQ(g.brain->moveSpeed, 3);
}

TEST_F(GunmanTest, LookingAroundSettlesOnOneOfItsThreeClips) {
    one({.at = {0, 0, 20}, .with_turret = false});
    g.brain->doCommand(4);
    EXPECT_EQ(logged("1"), 1u);
    seconds(1);
    EXPECT_FALSE(g.brain->moveFlag);
    const std::string look = showing(*g.body);
    // The pick is random and no seed is set, so any of the three is accepted.
    EXPECT_TRUE(look == "LookAround2" || look == "SitdownLookAround" || look == "IdleSitdownOnce") << look;
}

TEST_F(GunmanTest, TheBloodFlashesForHalfASecond) {
    GameObject* blood = nullptr;
    street([&](Scene& s) {
        g = gunman(s, {.with_turret = false});
        blood = &s.create_object("Blood");
        blood->set_active(false);
        g.brain->blood = blood;
    });
    g.brain->start_sequence("showBlood");
    // The sequence runs its first part as it is started, before any frame, so the blood shows at
    // once. The waits of 0.48 and then 0.04 bracket its half second.
    EXPECT_TRUE(blood->active_self());
    seconds(0.48);
    EXPECT_TRUE(blood->active_self());
    seconds(0.04);
    EXPECT_FALSE(blood->active_self());
    EXPECT_EQ(logged("Show Blood false"), 1u);
}

// ---- the reactions' clips

TEST_F(GunmanTest, AHitPicksItsClipByTheGroupOfTheClipPlayingAndThenRecovers) {
    struct Case {
        const char* playing;  // empty: nothing
        float moveSpeed;
        const char* hit;
        const char* after;
    };
    // The clip playing decides the hit. What follows is that same clip again, or the injured run
    // if the gunman was in a moving clip or had a speed.
    const Case cases[] = {
        {"SitdownLookAround", 0, "HittedSitdown", "SitdownLookAround"},
        {"IdleFishing", 0, "HittedSitdown", "IdleFishing"},
        {"HittedShootPos", 0, "HittedStand", "HittedShootPos"},  // not in the hit's shooting group
        {"idle", 0, "HittedStand", "idle"},
        {"Run2", 0, "HittedStand", "InjuryRun"},
        {"Walking", 0, "HittedStand", "InjuryRun"},
        {"Fishing", 2, "HittedSitdown", "InjuryRun"},  // a speed ends in a limp, even standing
        {"", 0, "HittedStand", "HittedStand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("playing ") + c.playing);
        forget();
        one({.with_turret = false});
        // Without the stop, the row with an empty name would still be playing whatever the gunman
        // began with.
        g.body->stop();
        if (*c.playing) g.body->play(c.playing);
        // Set before the hit, which uses the old speed to choose what follows and then zeroes the
        // field.
        g.brain->moveSpeed = c.moveSpeed;
        g.brain->HittedAction();
        EXPECT_FLOAT_EQ(g.brain->moveSpeed, 0);
        seconds(0.5);
        EXPECT_EQ(showing(*g.body), c.hit);
        seconds(0.8);  // the hit waits 0.9 s, whichever clip it picked; then a fade
        EXPECT_EQ(showing(*g.body), c.after);
        EXPECT_FLOAT_EQ(g.brain->moveSpeed, std::string(c.after) == "InjuryRun" ? 2.0f : 0.0f);
    }
}

TEST_F(GunmanTest, AHitWhileShootingPicksEitherShootingHitAtEvenOdds) {
    // A crowd in one scene gives sixty picks in a single run, where one gunman would show just one
    // outcome.
    constexpr int kGunmen = 60;
    std::vector<Gunman> crowd;
    street([&](Scene& s) {
        for (int i = 0; i < kGunmen; ++i)
            crowd.push_back(
                gunman(s, {.at = {float(i), 0, 20}, .with_turret = false}, "G" + std::to_string(i)));
    });
    int shoot_pos = 0, stand = 0;
    for (size_t i = 0; i < crowd.size(); ++i) {
        // Alternating the two clips checks that both belong to the hit's shooting group.
        crowd[i].body->play(i % 2 ? "ShootForward" : "ShootPos");
        crowd[i].brain->HittedAction();
    }
    seconds(0.5);
    for (const Gunman& m : crowd) {
        const std::string clip = showing(*m.body);
        shoot_pos += clip == "HittedShootPos";
        stand += clip == "HittedStand";
    }
    // The sum leaves no room for a third clip.
    EXPECT_EQ(shoot_pos + stand, kGunmen);
    // Even odds expect 30 of each, and more than 15 are asked for, nearly four standard deviations
    // below that, so chance alone will hardly fail the test.
    EXPECT_GT(shoot_pos, kGunmen / 4);
    EXPECT_GT(stand, kGunmen / 4);
}

TEST_F(GunmanTest, ADeathPicksItsFallByTheGroupOfTheClipPlaying) {
    struct Case {
        const char* playing;
        const char* fall;
    };
    // The shooting group here differs from the one for hits: "HittedShootPos" belongs to it and
    // "ShootPos" does not, the reverse of what the hit tests show. The two groupings cannot be
    // merged without changing a reaction.
    const Case cases[] = {
        {"Standup", "SlowmotionDieSitting"},
        {"Walking2", "SlowmotionDieWalking"},
        {"InjuryRun", "SlowmotionDieWalking"},
        {"HittedShootPos", "SlowmotionDieShooting"},
        {"ShootStand", "SlowmotionDieShooting"},
        {"ShootPos", "SlowmotionDieStanding"},  // not in the death's shooting group
        {"idle", "SlowmotionDieStanding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playing);
        forget();
        one({.with_turret = false});
        g.body->play(c.playing);
        g.brain->DeadAction();
        seconds(1);
        EXPECT_EQ(showing(*g.body), c.fall);
    }
}

TEST_F(GunmanTest, ADeathStopsEverythingHalfASecondInAndFreezesTheBodyByTheStandingFallsLength) {
    one({.at = {0, 0, 8}, .shotRange = 10});
    start_shooting();
    seconds(1);
    // The seated clip makes the actual fall differ in length from the standing one, so the time of
    // the freeze tells which length was used.
    g.body->play("Fishing");  // a seated fall, 3 s long; the standing one is 2 s
    g.brain->DeadAction();
    EXPECT_EQ(logged("death action"), 2u) << "the operation's line, then the sequence's";
    EXPECT_FALSE(g.brain->moveFlag);
    // The colliders are off as soon as the death is ordered, before any frame has run.
    for (uw::Collider* c : g.root->get_components_in_children<uw::Collider>(true))
        EXPECT_FALSE(c->enabled()) << c->game_object().path();
    seconds(0.48);
    const size_t steps = logged_starting("target: ");
    seconds(0.04);
    const size_t after = logged_starting("target: ");
    // One more step is allowed, because it may fall between 0.48 seconds and the end of the loop
    // at 0.5.
    EXPECT_LE(after, steps + 1) << "the attack loop ends half a second in";
    seconds(1);
    EXPECT_EQ(logged_starting("target: "), after);
    EXPECT_EQ(showing(*g.body), "SlowmotionDieSitting");
    // The waits so far add up to 0.48 + 0.04 + 1 = 1.52 seconds, so this one ends at 2.18 and the
    // next at 2.22, on either side of the freeze at 2.2. Changing an earlier wait means changing
    // the 1.52.
    seconds(2.18 - 1.52);
    EXPECT_TRUE(g.body->enabled());
    seconds(0.04);
    EXPECT_FALSE(g.body->enabled()) << "2.2 s in: 0.5 s, then 2.0 - 0.3 s";
    EXPECT_FALSE(g.brain->enabled());
}

}  // namespace
}  // namespace combat_test

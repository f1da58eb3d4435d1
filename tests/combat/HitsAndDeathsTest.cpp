// Hits and deaths of gunmen and civilians: the health hooks (bar, damage
// step, deactivation), the hit reaction, a civilian's flight, and the death
// handled once with what it reveals by mission.

#include "support/CombatFixture.h"

namespace combat_test {
namespace {

// Builds a street scene for each test, hurts or kills a gunman or a civilian in it, steps the
// clock and reads back what followed. A test fills the shared handles g and c inside the lambda it
// gives to street(), so they are of no use before that call. Damage goes in through a health
// component, or a death is flagged directly with report_death(), and the enemy acts on the flags
// in a later frame. The outcome is read from the log, the animators and the mission's counters.
class HitsAndDeaths : public CombatTest {
protected:
    Gunman g;
    Civilian c;

    // As a car striking it reports it.
    static void report_death(EnemyBehaviour& e) {
        // isOnce marks a death that is not handled yet and is down again after the frame that
        // counts it. Raising both flags twice before that frame therefore still gives one death.
        e.isDead = true;
        e.isOnce = true;
    }
};

// ---- the health hooks

TEST_F(HitsAndDeaths, AnEnemysBarStartsAtFiftyAndThenFollowsItsHealth) {
    street([&](Scene& s) { g = gunman(s); });
    EXPECT_FLOAT_EQ(g.health->health(), 100);
    // The bar keeps a starting value of its own until the health first changes, then takes the
    // health itself: 100 - 30 shows 70, not 50 - 30 = 20.
    EXPECT_FLOAT_EQ(g.bar->value(), 50);
    g.health->damage(30, {}, {}, nullptr);
    EXPECT_FLOAT_EQ(g.bar->value(), 70);
    g.health->set_health(95);
    EXPECT_FLOAT_EQ(g.bar->value(), 95);
}

TEST_F(HitsAndDeaths, EveryHitWhileHealthRemainsIsLoggedAndReachesTheEnemyOrTheAnimatedPlayer) {
    GameObject* box = nullptr;
    street([&](Scene& s) {
        g = gunman(s);
        g.health->max_shield = 30;
        player->add_component<uw::Animator>().add_state("idle");
        box = &s.create_object("Crate");
        box->add_component<uw::CharacterHealth>();
    });
    struct Case {
        uw::CharacterHealth* health;
        float damage;
        float shield, left;
        std::vector<std::string> lines;
    };
    uw::CharacterHealth* crate = box->get_component<uw::CharacterHealth>();
    const Case cases[] = {
        {g.health, 20, 10, 100, {"here: 100 Gunman (GameObject)", "hurting"}},  // the shield takes it all
        {g.health, 50, 0, 60, {"here: 100 Gunman (GameObject)", "hurting"}},
        {g.health, 15, 0, 45, {"here: 60 Gunman (GameObject)", "hurting"}},
        {player_health, 25, 0, 75, {"here: 100 Character (GameObject)", "hitting player"}},
        {crate, 25, 0, 75, {"here: 100 Crate (GameObject)"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.health->name() + " takes " + std::to_string(k.damage));
        engine.log().clear();
        k.health->damage(k.damage, {}, {}, nullptr);
        EXPECT_FLOAT_EQ(k.health->shield(), k.shield);
        EXPECT_FLOAT_EQ(k.health->health(), k.left);
        EXPECT_EQ(log_texts(), k.lines);
    }
}

TEST_F(HitsAndDeaths, AHitOnACivilianPlaysAndSaysNothingOfItsOwn) {
    street([&](Scene& s) { c = civilian(s, {5, 0, 5}); });
    engine.log().clear();
    c.health->damage(20, {}, {}, nullptr);
    EXPECT_EQ(log_texts(), std::vector<std::string>{"here: 100 Body (GameObject)"});
    engine.log().clear();
    c.enemy->Hurt();
    EXPECT_TRUE(log_texts().empty());
}

TEST_F(HitsAndDeaths, AGunmanHitTwiceWithinAFifthOfASecondShootsBackAfterEachHit) {
    street([&](Scene& s) { g = gunman(s, {.with_turret = false}); });
    g.health->damage(5, {}, {}, nullptr);
    // Each hit has its own answer, due 0.2 s later. With hits at 0 and 0.1 s, the first answer is
    // in by 0.22 s and the second by 0.32 s, so the later hit neither cancels nor delays the
    // earlier one.
    seconds(0.1);
    g.health->damage(5, {}, {}, nullptr);
    EXPECT_EQ(logged("hurting"), 2u);
    seconds(0.12);  // 0.22 s after the first
    EXPECT_EQ(showing(*g.body), "ShootForward");
    // Back to idle, so that the next ShootForward can only come from the second hit. The pose left
    // by the first would pass the check by itself.
    g.body->play("idle");
    seconds(0.1);  // 0.22 s after the second
    EXPECT_EQ(showing(*g.body), "ShootForward");

    // Dead before its answer comes, it does not shoot back.
    g.health->damage(5, {}, {}, nullptr);
    report_death(*g.enemy);
    seconds(0.3);
    EXPECT_EQ(showing(*g.body), "DieBackShootStanding");
}

// ---- a gunman's death

TEST_F(HitsAndDeaths, AGunmansDeathIsHandledInTheFrameAfterItsDeactivationAndTheBodyGoes02sLater) {
    // The two numbers are the mission and the objectives left in it.
    street([&](Scene& s) { g = gunman(s); }, 1, 1);
    ASSERT_EQ(game().Objectives, 1);
    g.health->damage(150, {}, {}, nullptr);
    ASSERT_TRUE(g.health->is_dead());
    const int ragdoll = uw::LayerManager::find()->ragdoll_layer;
    EXPECT_EQ(g.root->layer(), ragdoll);
    // A frame is 0.02 s, so this stops one frame short of the full second.
    seconds(0.98);
    EXPECT_FALSE(g.enemy->isDead) << "reported when the health's deactivation comes, 1 s later";

    seconds(0.02);  // the deactivation runs after the frame steps of its frame
    EXPECT_TRUE(g.enemy->isDead);
    EXPECT_TRUE(g.enemy->isOnce);
    EXPECT_NE(g.root->layer(), ragdoll) << "its collider's settings are back";
    EXPECT_EQ(logged_starting("levle: "), 0u);

    // The enemy's step had already run in the frame that raised the flags, so the handling waits
    // for this one.
    frames(1);
    EXPECT_FALSE(g.enemy->isOnce);
    // The line gives the mission and then the objectives as they stood before this death, so it
    // says 1 although the counter is 0 by now.
    EXPECT_EQ(logged("levle: 1  1"), 1u);
    EXPECT_EQ(game().Objectives, 0);
    EXPECT_EQ(game().GameStatus, "Win") << "the last objective wins the mission";
    EXPECT_FALSE(g.brain->enabled());
    EXPECT_FALSE(g.turret->enabled());
    EXPECT_FALSE(g.sight->enabled());
    EXPECT_FALSE(g.map_item->shown);
    EXPECT_FALSE(g.bar->game_object().active_self());
    EXPECT_TRUE(g.sound->is_playing());
    EXPECT_EQ(showing(*g.body), "DieBackShootStanding");
    frames(1);
    EXPECT_EQ(g.root->get_component<uw::CapsuleCollider>(), nullptr) << "its capsule is destroyed";
    EXPECT_TRUE(g.root->active_self());

    // The two single frames above make 0.04 s, which this brings to 0.18 s and the next wait to
    // 0.2 s.
    seconds(0.14);  // 0.18 s after the deactivation came
    EXPECT_TRUE(g.root->active_self());
    seconds(0.02);
    EXPECT_FALSE(g.root->active_self()) << "0.2 s after the deactivation came";
}

TEST_F(HitsAndDeaths, ADeathReportedTwiceBeforeAFrameIsHandledOnce) {
    street([&](Scene& s) { g = gunman(s); }, 1, 3);
    g.health->damage(150, {}, {}, nullptr);
    seconds(1);              // the health reports it...
    report_death(*g.enemy);  // ...and so does a car
    // Three frames instead of one, so that a second handling in a later frame would show as
    // another log line and a count below 2.
    frames(3);
    EXPECT_EQ(logged_starting("levle: "), 1u);
    EXPECT_EQ(game().Objectives, 2);
}

TEST_F(HitsAndDeaths, ADeathRevealsTheCashMachineInMissionFiveAndTheBagInMissionsTwoAndFour) {
    struct Case {
        int32_t mission, objectives;
        bool objective_flag;
        bool atm, bag;
    };
    // The count is the one before the death, so 2 means that one objective remains after it. In
    // mission 5 that is enough for the cash machine, even with the flag down; in missions 2 and 4
    // the bag needs the flag as well. Each row that reveals nothing breaks one condition: a count
    // of 3 or 1, the flag down, or mission 3.
    const Case cases[] = {
        {5, 2, false, true, false}, {5, 3, false, false, false}, {5, 1, false, false, false},
        {2, 2, true, false, true},  {2, 2, false, false, false}, {2, 3, true, false, false},
        {4, 2, true, false, true},  {4, 1, true, false, false},  {3, 2, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("mission " + std::to_string(k.mission) + ", " + std::to_string(k.objectives) +
                     " objectives, flag " + std::to_string(k.objective_flag));
        forget();
        engine.log().clear();
        street([&](Scene& s) { g = gunman(s); }, k.mission, k.objectives);
        // Set once the street is up but before the death is flagged, because the frame that
        // handles the death depends on it.
        g.enemy->Objective = k.objective_flag;
        report_death(*g.enemy);
        frames(1);
        EXPECT_EQ(logged("levle: " + std::to_string(k.mission) + "  " + std::to_string(k.objectives)), 1u);
        EXPECT_EQ(game().Objectives, k.objectives - 1) << "every gunman counts one, flag or not";
        EXPECT_EQ(manager->ATMTrigger->active_self(), k.atm);
        EXPECT_EQ(g.bag->active_self(), k.bag);
    }
}

TEST_F(HitsAndDeaths, ABareEnemyStillCountsItsObjectiveAndAMissingManagerIsSaid) {
    EnemyBehaviour* bare = nullptr;
    street(
        [&](Scene& s) {
            // Nothing but the behaviour and its list of players is added here, with no health, bar
            // or bag. The death must still count, and the lacking parts must not be logged as
            // errors.
            bare = &s.create_object("Bare").add_component<EnemyBehaviour>();
            bare->Players = {player};
        },
        1, 3);
    report_death(*bare);
    frames(1);
    EXPECT_EQ(game().Objectives, 2);
    EXPECT_TRUE(errors().empty());

    // A scene whose mission manager has gone.
    LevelManager::Instance.reset();
    street(
        [&](Scene& s) {
            bare = &s.create_object("Bare").add_component<EnemyBehaviour>();
            bare->Players = {player};
        },
        1, 3);
    // Dropped again after the street is built, so that the death finds no manager whatever
    // starting the scene put there.
    LevelManager::Instance.reset();
    report_death(*bare);
    frames(1);
    // The objective still comes off, 3 to 2, without a manager, and the loss is told by a single
    // error line.
    EXPECT_EQ(game().Objectives, 2);
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "EnemyBehaviour on \"Bare\": no mission manager to count the death with"});
}

TEST_F(HitsAndDeaths, AVehicleNumberWithNoPlayerLeavesTheEnemyWithoutATargetAndSaysSo) {
    street([&](Scene& s) { g = gunman(s, {.with_turret = false}); });
    EXPECT_TRUE(g.enemy->target);
    forget();
    engine.log().clear();
    // The vehicle choice must be in place before the new scene takes its first step, by the end of
    // which the target is missing and the errors are logged.
    Preferences::Instance().set_CurrentPlayer(2);
    player = nullptr;  // a street with no player set-up for vehicle 2
    auto scene = std::make_unique<Scene>(4, "Street");
    g = gunman(*scene, {.with_turret = false});
    engine.run_scene(std::move(scene));
    engine.step();
    EXPECT_FALSE(g.enemy->target);
    EXPECT_FALSE(g.brain->target);
    EXPECT_EQ(errors().size(), 3u) << "the gunman, its bookkeeping and its head each say it once";
    // Five more frames without a fourth error show that the complaint is not repeated every frame.
    frames(5);
    EXPECT_EQ(errors().size(), 3u);
}

// ---- bodies that stay

TEST_F(HitsAndDeaths, ThePlayersAndACiviliansBodiesAreNeverTakenAwayNorReportedByTheirHealth) {
    street([&](Scene& s) {
        player_health->deactivate_on_death = true;
        player_health->deactivate_delay = 0.5f;
        c = civilian(s, {5, 0, 5});
        // Its health on the tagged root, where only a car can report it.
        c.root->add_component<uw::CharacterHealth>().deactivate_on_death = true;
        c.root->get_component<uw::CharacterHealth>()->deactivate_delay = 0.5f;
    });
    player_health->damage(500, {}, {}, nullptr);
    c.root->get_component<uw::CharacterHealth>()->damage(500, {}, {}, nullptr);
    // Four times the 0.5 s delay, so a deactivation still on its way would have come by now.
    seconds(2);
    EXPECT_TRUE(player->active_self());
    EXPECT_TRUE(c.root->active_self());
    EXPECT_FALSE(c.enemy->isDead);
}

// ---- civilians

TEST_F(HitsAndDeaths, ACivilianAtTenHealthSprintsForFiveSecondsThenWalksAtTenAndAHalfItDoesNot) {
    struct Case {
        float health;
        bool sprints;
    };
    // The limit is inclusive: 10 sprints and 10.5 does not. The last row shows that a fraction
    // just above zero still sprints.
    for (const Case k : {Case{10, true}, Case{10.5f, false}, Case{0.5f, true}}) {
        SCOPED_TRACE("health " + std::to_string(k.health));
        forget();
        street([&](Scene& s) { c = civilian(s, {5, 0, 5}); });
        c.health->set_health(k.health);
        frames(1);
        EXPECT_EQ(c.enemy->isrun, k.sprints);
        EXPECT_EQ(c.animator->current_state(), k.sprints ? "run" : "walk");
        EXPECT_FLOAT_EQ(c.agent->speed, k.sprints ? 3 : 1);
        if (!k.sprints) continue;
        // With the first frame counted, the sprint is 4.92 s old here and 5.12 s old after the
        // next wait, one on either side of its five seconds.
        seconds(4.9);
        EXPECT_FLOAT_EQ(c.agent->speed, 3);
        seconds(0.2);
        EXPECT_EQ(c.animator->current_state(), "walk");
        EXPECT_FLOAT_EQ(c.agent->speed, 1);
        c.health->set_health(1);
        seconds(6);
        EXPECT_EQ(c.animator->current_state(), "walk") << "a civilian sprints once";
    }
}

TEST_F(HitsAndDeaths, ACivilianStruckDuringItsSprintStaysDownAndIsGoneTwoSecondsLater) {
    street([&](Scene& s) { c = civilian(s, {5, 0, 5}); });
    c.health->set_health(5);
    seconds(2);
    ASSERT_TRUE(c.enemy->isrun);
    const int32_t objectives = game().Objectives;
    report_death(*c.enemy);
    frames(1);
    // Either fall may be drawn, so its name is kept for the comparison further down.
    const std::string fall = c.animator->current_state();
    EXPECT_TRUE(fall == "Die" || fall == "Die2") << fall;
    EXPECT_TRUE(c.sound->is_playing());
    EXPECT_TRUE(c.agent->is_stopped());
    EXPECT_EQ(game().Objectives, objectives) << "civilians are no objectives";
    // A Ref reads as false once its object is destroyed, which a plain pointer cannot tell. After
    // that c.root must not be used.
    const uw::Ref<GameObject> body(c.root);
    // Together with the frame above this is 1.92 s after the report, and the next wait makes it
    // 2.12 s, so the two checks enclose the two seconds.
    seconds(1.9);
    ASSERT_TRUE(body);
    EXPECT_EQ(c.animator->current_state(), fall) << "the end of the sprint does not stand it up";
    seconds(0.2);
    EXPECT_FALSE(body);
}

TEST_F(HitsAndDeaths, ACiviliansFallIsEitherOneAtEvenOdds) {
    constexpr int kCrowd = 40;
    std::vector<Civilian> crowd;
    street([&](Scene& s) {
        for (int i = 0; i < kCrowd; ++i)
            crowd.push_back(civilian(s, {float(i), 0, 10}, {}, "Civ" + std::to_string(i)));
    });
    for (Civilian& k : crowd) report_death(*k.enemy);
    frames(1);
    int die2 = 0, die = 0;
    for (Civilian& k : crowd) {
        die2 += k.animator->is_in_state("Die2");
        die += k.animator->is_in_state("Die");
    }
    // The sum catches anyone left standing or in some other state. More than 10 of each are
    // wanted, so any split from 11 to 29 passes: chance has room, but a fall that is hardly ever
    // drawn fails.
    EXPECT_EQ(die + die2, kCrowd);
    EXPECT_GT(die, kCrowd / 4);
    EXPECT_GT(die2, kCrowd / 4);
}

}  // namespace
}  // namespace combat_test

// The kit's zones walked into by the player: each does its part of the
// mission, and the set pieces of missions 4 and 5 play through.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/SceneKit.h"
#include "content/kit/KitScene.h"
#include "content/kit/Vehicles.h"
#include "content/kit/Zones.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "profile/GameCurrency.h"
#include "story/myDialogSystem.h"

namespace kit_test {
namespace {

using uw::GameObject;
using uw::Vec3;

// Lookups by path for zones whose effect is to show, hide or remove objects.
class KitZones : public KitScene {
protected:
    bool shown(const std::string& path) const {
        const GameObject* o = engine.active_scene()->find_path(path);
        return o && o->active_in_hierarchy();
    }
    // Ignores whether the object is active. It tells a pickup that has been removed from one that
    // is merely hidden, which shown() cannot do.
    bool exists(const std::string& path) const { return engine.active_scene()->find_path(path) != nullptr; }
};

// Each case supplies a function that puts its zone in the scene and another that checks the
// outcome. The loop runs the first during the build, walks the player to the common spot and then
// runs the second.
TEST_F(KitZones, EachOfThePlayersZonesDoesItsPartWhenWalkedInto) {
    const Vec3 there{0, 0, 6};
    struct Case {
        const char* what;
        int32_t mission;
        std::function<void(Where&)> build;
        std::function<void()> check;
    };
    // The check runs long after the build function has returned, so it finds objects by path or
    // through the fixture and not through locals of the build.
    const Case cases[] = {
        {"a finish point completes the objective", 1,
         [&](Where& w) { kit::finish_point(w.scene, &w.mission, there); },
         [&] {
             EXPECT_EQ(game().Objectives, 0);
             EXPECT_EQ(game().GameStatus, "Win");
         }},
        {"the firing zone starts the gunfight and its music", 1,
         [&](Where& w) { kit::firing_start(w.scene, &w.mission, there); },
         [&] {
             EXPECT_TRUE(game().isGameStart);
             EXPECT_TRUE(stage.sounds.fire_music->active_self());
             EXPECT_FALSE(stage.sounds.walk_music->active_self());
         }},
        {"the shop zone shows the shop button", 2,
         [&](Where& w) {
             // This trigger already belongs to the level manager, so it is moved into the player's
             // way instead of being built. The parameter stays because all cases share one
             // signature.
             manager->ShopTrigger->transform().set_position(there);
             (void)w;
         },
         [&] {
             EXPECT_TRUE(shown("Canvas/HUD/ShopButton"));
             click("Canvas/HUD/ShopButton");
             EXPECT_TRUE(shown("Canvas/ShopPanel"));
         }},
        {"the friend's zone pays, tells and moves the story on", 1,
         [&](Where& w) {
             // The zone gets the marker to switch off and the one to switch on. The second is
             // created hidden, so seeing it later shows that the zone did it.
             GameObject& current = kit::marker(w.scene, &w.mission, "MeetFriend", there);
             GameObject& next = kit::marker(w.scene, &w.mission, "GoToWork", {20, 0, 20}, "goal", false);
             kit::friend_zone(w.scene, &w.mission, w.stage, there, &current, &next);
         },
         [&] {
             EXPECT_EQ(GameCurrency::Instance().Currency(), 1000);
             EXPECT_EQ(stage.coins->text, "$ 1000");
             EXPECT_EQ(store.get_int("isFriendDone", 0), 100);
             EXPECT_FALSE(shown("Levels/Level1/MeetFriend"));
             EXPECT_TRUE(shown("Levels/Level1/GoToWork"));
             EXPECT_TRUE(shown("Canvas/MessageDialog"));
             click("Canvas/MessageDialog/Next");
             // The dialog does not vanish with the click; the wait gives it just over a second to
             // close.
             seconds(1.1);
             EXPECT_FALSE(shown("Canvas/MessageDialog")) << "read and closed";
         }},
        {"a pickup shows the next stage", 1,
         [&](Where& w) {
             // Two points make three stages: Stage0 and Stage1 hold one pickup each, and Stage2 is
             // what follows the last pickup.
             kit::points(w.scene, &w.mission, w.stage, {there, {0, 0, 12}});
         },
         [&] {
             EXPECT_FALSE(exists("Levels/Level1/Stage0/Points1")) << "picked up";
             EXPECT_TRUE(shown("Levels/Level1/Stage1/Points2")) << "the next one shows";
             EXPECT_TRUE(shown("Canvas/MessageDialog"));
             // A failed ASSERT here leaves this lambda alone. The loop then goes on to its log
             // check and the next case.
             ASSERT_TRUE(walk_to({0, 0, 12}));
             seconds(0.1);
             EXPECT_TRUE(shown("Levels/Level1/Stage2")) << "the last stage, the mission's own";
             // One for each of the two pickups taken in this case.
             EXPECT_EQ(LevelManager::gameGrades, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.log().clear();
        // Saved values outlive a scene. Without this, a flag such as isFriendDone from one case
        // could satisfy or disturb the next.
        store.delete_all();
        build(c.build, c.mission);
        ASSERT_TRUE(errors().empty()) << errors().front();
        // If the spot is not reached the whole test stops, because no check means anything without
        // the walk.
        ASSERT_TRUE(walk_to(there));
        // Gives the zone a few frames to act after the player has arrived.
        seconds(0.1);
        c.check();
        EXPECT_TRUE(errors().empty()) << errors().front();
    }
}

// The parking zone stays hidden until the player reaches the car, and it completes the mission
// when the car, not the player on foot, gets there.
TEST_F(KitZones, ACarShowsWhereToParkItAndParkingItThereCompletesTheMission) {
    GameObject* parking = nullptr;
    build(
        [&](Where& w) {
            // Built before the car, which takes the pointer to it as its parking point. It lies at
            // x 0, straight ahead of the car from z 6 to z 24, so pushing the stick forward is
            // enough to get there.
            parking = &kit::story_zone(w.scene, &w.mission, w.stage,
                                       {.name = "Garage",
                                        .tag = "carParked",
                                        .at = {0, 0, 24},
                                        .zone = {{6, 3, 6}, "goal", false}})
                           .game_object();
            kit::car(w.scene, &w.world, w.stage, {.where = {{0, 0, 6}, 0}, .parking_point = parking});
        },
        8);
    ASSERT_TRUE(errors().empty()) << errors().front();
    EXPECT_FALSE(parking->active_self());
    // Beside the car, 2.2 units to its right, and well short of the parking zone.
    ASSERT_TRUE(walk_to({2.2f, 0, 6}));
    EXPECT_TRUE(parking->active_self()) << "reaching the car shows where it goes";
    EXPECT_TRUE(shown("Canvas/HUD/CarDoor"));
    click("Canvas/HUD/CarDoor");
    seconds(1.2);
    stick(0, 1);
    // Waits for any result, so a lost mission ends the wait at once and fails on the comparison
    // below rather than by running out the 8 s. The answer is kept so that the stick is released
    // before the assertion can leave the test.
    const bool parked = until([&] { return game().GameStatus.has_value(); }, 8);
    stick(0, 0);
    ASSERT_TRUE(parked) << "driven into the garage";
    EXPECT_EQ(game().GameStatus, "Win");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// The zone is handed to the level manager, which keeps it off at first. Once on, it plays a
// cutscene with the player hidden and then wins the mission.
TEST_F(KitZones, TheCashMachinePlaysItsCutsceneAndCompletesTheMission) {
    kit::Atm atm;
    build(
        [&](Where& w) {
            atm = kit::atm(w.scene, &w.mission, w.stage, {0, 0, 6});
            manager->ATMTrigger = atm.zone;
        },
        5, 2);
    ASSERT_TRUE(errors().empty()) << errors().front();
    EXPECT_FALSE(atm.zone->active_self()) << "off until the last gunman but one falls";
    // Switched on by hand in place of the gunfight that would otherwise lead up to it.
    manager->ATMTrigger->set_active(true);
    // The result of the walk is not checked, since the zone hides the player on the way. The
    // running cutscene shows that the zone was reached.
    walk_to({0, 0, 6}, 0.5f, 3);
    EXPECT_TRUE(atm.cutscene->active_self());
    EXPECT_FALSE(player->active_self()) << "out of the picture";
    seconds(2);
    EXPECT_EQ(game().GameStatus, "Win");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// The order matters here: the meeting zone opens the story panel, closing the panel leads to the
// cutscene, and the gangsters appear when the cutscene is over.
TEST_F(KitZones, TheGangstersComeOutAfterTheirStoryAndTheirCutscene) {
    kit::Gangsters g;
    build([&](Where& w) { g = kit::gangsters(w.scene, &w.mission, w.stage, {0, 0, 6}); }, 4);
    ASSERT_TRUE(errors().empty()) << errors().front();
    ASSERT_TRUE(walk_to({0, 0, 6}));
    seconds(0.6);
    EXPECT_TRUE(stage.story_panel->active_self());
    EXPECT_EQ(game().storyNo, 2);
    click("Canvas/InstructionDialog2/Next");
    // Just long enough to see the state in between, with the cutscene on and the gangsters still
    // hidden.
    engine.run_for(0.1);
    EXPECT_TRUE(g.cutscene->active_self());
    EXPECT_FALSE(g.group->active_self());
    // The game stands still until the panel has closed, a second later.
    seconds(1 + 3.2);
    // About 4.3 s after the click: 0.1 s already run, one second for the panel and 3.2 s for the
    // cutscene.
    EXPECT_FALSE(g.cutscene->active_self());
    EXPECT_TRUE(g.group->active_self()) << "they are out";
    EXPECT_FALSE(g.meeting->active_self());
    EXPECT_TRUE(errors().empty()) << errors().front();
}

}  // namespace
}  // namespace kit_test

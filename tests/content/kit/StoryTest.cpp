// The kit's story: a story zone opens its dialog, which stops the game
// while it shows and moves the story on when read; the opening cutscene
// chain runs its timeline and gives the player the view back.

#include <gtest/gtest.h>

#include <string>

#include "content/kit/KitScene.h"
#include "content/kit/Story.h"
#include "content/kit/Zones.h"
#include "platform/ui/ControlGroup.h"
#include "platform/ui/Text.h"
#include "platform/view/Camera.h"
#include "story/CheckTriggers.h"
#include "story/ManageCutsene.h"
#include "story/myDialogSystem.h"

namespace kit_test {
namespace {

using uw::GameObject;
using uw::Vec3;

class KitStory : public KitScene {
protected:
    // Takes null as not shown, and counts an object as hidden when a parent is switched off. The
    // object must still exist.
    bool shown(const GameObject* o) const { return o && o->active_in_hierarchy(); }
    // The text as it stands at this moment; the tests poll it with until because a line need not
    // be complete at once.
    std::string typed(const myDialogSystem& panel) const { return panel.DialogText->text; }
};

TEST_F(KitStory, AStoryZoneOpensItsDialogWhoseEndMovesTheStoryOn) {
    GameObject* bag = nullptr;
    GameObject* carried = nullptr;
    GameObject* drop = nullptr;
    build([&](Where& w) {
        kit::StoryZoneOptions boss{.name = "Boss", .tag = "Boss", .at = {0, 0, 6}};
        kit::story_zone(w.scene, &w.mission, w.stage, boss);
        // Once the boss has spoken, the bag is the player's and the drop
        // point shows.
        bag = &kit::marker(w.scene, &w.mission, "Bag", {10, 0, 0}, "pickup");
        // Placed under the first character so that it moves along with the player, and switched
        // off until the boss has spoken.
        carried = &kit::marker(w.scene, w.stage.characters[0], "CarriedBag", {}, "pickup", false);
        drop = &kit::story_zone(
                    w.scene, &w.mission, w.stage,
                    {.name = "Drop", .tag = "drop", .at = {0, 0, -6}, .zone = {{3, 3, 3}, "goal", false}})
                    .game_object();
        // Nobody walks into this zone, out at {40, 0, 40}. It is there for its last three fields,
        // which name what changes when the story moves on: the carried bag and the drop point come
        // on, the bag on the ground goes off.
        kit::story_zone(w.scene, &w.mission, w.stage,
                        {.name = "Handover",
                         .tag = "Untagged",
                         .at = {40, 0, 40},
                         .zone = {{1, 1, 1}, {}, true},
                         .DrugsBagPlayer = carried,
                         .DrugsBag = bag,
                         .dropPos = drop});
    });
    ASSERT_TRUE(errors().empty()) << errors().front();
    auto& panel = *stage.story_panel->get_component<myDialogSystem>();

    ASSERT_TRUE(walk_to({0, 0, 6}));
    ASSERT_TRUE(until([&] { return typed(panel) == "The boss is waiting."; }, 4)) << typed(panel);
    // With the time scale at 0 game time stands still, so the waits on this dialog rely on until
    // counting real time.
    EXPECT_EQ(engine.time_scale(), 0) << "the game waits for the player to read";
    click("Canvas/InstructionDialog2/Next");
    ASSERT_TRUE(until([&] { return typed(panel) == "Bring the bag."; }, 3)) << typed(panel);
    // The first Next only turned to the second line, so nothing may have been handed over yet.
    EXPECT_FALSE(shown(carried));
    click("Canvas/InstructionDialog2/Next");
    // Checked with no frame run since the click: the last Next ends the story and swaps the bags
    // there and then.
    EXPECT_TRUE(panel.storyEnded);
    EXPECT_TRUE(shown(carried)) << "the bag is the player's";
    EXPECT_FALSE(shown(bag));
    EXPECT_TRUE(shown(drop)) << "and the drop point shows";
    seconds(1.1);
    EXPECT_FALSE(shown(stage.story_panel)) << "closed a second later";
    EXPECT_EQ(engine.time_scale(), 1);

    // The drop zone was built switched off, so this walk can only complete the mission because the
    // dialog's end turned it on.
    ASSERT_TRUE(walk_to({0, 0, -6}));
    EXPECT_EQ(game().GameStatus, "Win") << "the drop completes the mission";
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(KitStory, TheCutsceneChainRunsItsTimelineAndGivesTheViewBack) {
    kit::Cutscene chain;
    GameObject* gameplay = nullptr;
    build(
        [&](Where& w) {
            gameplay = &kit::marker(w.scene, &w.world, "Gameplay", {}, "goal");
            chain = kit::cutscene_chain(w.scene, &w.mission, w.stage,
                                        {.at = {50, 0, 50}, .to_enable = {gameplay}});
            kit::cutscene_cue(w.scene, w.mission, chain, 1);
        },
        3);
    ASSERT_TRUE(errors().empty()) << errors().front();
    const uw::Ref<ManageCutsene> director(chain.director);
    auto* camera = stage.player_camera->get_component<uw::Camera>();
    // Cued a second after the mission's content came on, at the first
    // frame; the fixture has run 0.8 s since.
    ASSERT_TRUE(until([&] { return shown(chain.fight); }, 1));
    const double t0 = engine.time();
    EXPECT_EQ(camera->far_clip, 1);
    EXPECT_FALSE(gameplay->active_self());
    EXPECT_EQ(stage.header_group->alpha(), 0);

    const struct {
        double at;
        GameObject* on;
    } timeline[] = {{9.9, chain.fight},   {10.1, chain.police}, {15.9, chain.police},
                    {16.1, chain.arrest}, {20.9, chain.arrest}, {21.1, chain.closing}};
    for (const auto& step : timeline) {
        seconds(t0 + step.at - engine.time());
        SCOPED_TRACE(step.at);
        for (GameObject* other : {chain.fight, chain.police, chain.arrest, chain.closing})
            EXPECT_EQ(shown(other), other == step.on) << other->name();
        const uw::Camera* main = uw::Camera::main();
        ASSERT_TRUE(main);
        EXPECT_EQ(main->game_object().parent(), step.on) << "seen through the scene's own camera";
    }
    ASSERT_TRUE(
        until([&] { return typed(*chain.panel) == "They took Marco. The police were in on it."; }, 8));
    EXPECT_EQ(chain.panel->game_object().name(), "ClosingDialog") << "not the panel that stops the game";
    EXPECT_EQ(engine.time_scale(), 1);
    click("Levels/Level3/Cutscene/Closing/Screen/ClosingDialog/Next");
    click("Levels/Level3/Cutscene/Closing/Screen/ClosingDialog/Next");
    EXPECT_EQ(camera->far_clip, 300) << "the view given back";
    EXPECT_EQ(uw::Camera::main(), camera);
    EXPECT_TRUE(gameplay->active_self());
    EXPECT_EQ(stage.header_group->alpha(), 1);
    EXPECT_TRUE(shown(manager->Levels[2].WholeInstruction.get())) << "the mission's briefing";
    seconds(2.1);
    EXPECT_FALSE(director) << "the chain is gone";
    EXPECT_TRUE(errors().empty()) << errors().front();
}

}  // namespace
}  // namespace kit_test

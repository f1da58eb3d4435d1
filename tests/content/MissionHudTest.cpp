// The aiming aids on the game's own mission scene: the HUD's buttons switch
// them, and a head shot through the aid's crosshair with the mission's own
// pistol counts into the mission's reward.

#include <stdexcept>

#include "content/Content.h"
#include "content/MissionScene.h"
#include "platform/ui/Button.h"
#include "profile/SceneIndex.h"
#include "support/CombatFixture.h"

namespace combat_test {
namespace {

class MissionHud : public CombatTest {
protected:
    MissionHud() : CombatTest(false) { register_content(engine); }
    GameObject& find(const std::string& path) {
        GameObject* o = engine.active_scene()->find_path(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    void click(const std::string& path) {
        EXPECT_EQ(find(path).get_component<uw::Button>()->click(), "") << path;
    }

    // Mission 2 of the mission scene, with one gunman of its own 15 ahead
    // of the spawn point, and the briefing closed.
    Gunman mission_with_gunman() {
        GameManager::Instance().CurrentLevel = 2;
        Preferences::Instance().set_CurrentPlayer(1);
        auto scene = std::make_unique<Scene>(scene_index::kMission, "Mission");
        build_mission_scene(*scene);
        player = scene->find_path("Players/Player1/Character");
        GameObject* level = scene->find_path("Levels/Level2");
        const Vec3 spawn = scene->find_path("Levels/Level2/SpawnPoint")->transform().position();
        Gunman m = gunman(*scene, {.at = spawn + Vec3{0, 0, 15}, .with_turret = false});
        m.root->set_parent(level);
        m.bag->set_parent(level);
        engine.run_scene(std::move(scene));
        engine.step();
        click("Canvas/WholeInstruction/Mission2/Close");
        return m;
    }
};

TEST_F(MissionHud, TheHudsButtonsSwitchTheAidsOneAtATime) {
    mission_with_gunman();
    profile().set_AutoHeadShoot(2);
    EXPECT_EQ(profile().AutoAim(), 5) << "every mission hands out five";
    click("Canvas/HUD/AutoAimAid");
    EXPECT_TRUE(game().isAutoAim);
    click("Canvas/HUD/AutoHeadShotAid");
    EXPECT_TRUE(game().isAutoHeadShoot);
    EXPECT_FALSE(game().isAutoAim);
    click("Canvas/HUD/AutoHeadShotAid");
    EXPECT_FALSE(game().isAutoHeadShoot);
    frames(1);
    EXPECT_EQ(find("Canvas/HUD/Crosshair").get_component<uw::UiRect>()->anchored_position, kCrosshairRest);
}

TEST_F(MissionHud, AHeadShotThroughTheAidsCrosshairIsPaidForWhenTheMissionIsWon) {
    const Gunman m = mission_with_gunman();
    game().Objectives = 1;
    profile().set_AutoHeadShoot(2);
    seconds(1);  // placed at the spawn point
    auto* pistol = player->get_component_in_children<uw::ShootableWeapon>();
    ASSERT_NE(pistol, nullptr);
    ASSERT_GT(pistol->loaded, 0) << "a mission starts with its clip full";

    click("Canvas/HUD/AutoHeadShotAid");
    frames(2);
    ASSERT_TRUE(pistol->fire());
    EXPECT_TRUE(m.health->is_dead()) << "a head shot and the pistol's own";
    EXPECT_EQ(game().headShootBonus, 1);
    EXPECT_EQ(profile().AutoHeadShoot(), 1);

    // Its body goes, the last objective with it, and the reward is paid.
    while (!find("Canvas/LevelComplete").active_self() && now() < 10) frames(1);
    ASSERT_TRUE(find("Canvas/LevelComplete").active_self());
    EXPECT_EQ(game().GameStatus, "Win");
    const float paid = LevelManager::TimeBonusFor(LevelManager::Instance->LevelTime) +
                       LevelManager::HealthBonusFor(LevelManager::Instance->helth->value()) + 500;
    EXPECT_FLOAT_EQ(profile().TotalBucks(), paid);
    seconds(2);
    EXPECT_EQ(find("Canvas/LevelComplete/HeadShootBonus").get_component<uw::Text>()->text, "500");
}

}  // namespace
}  // namespace combat_test

// The game's own mission scene, where the mission manager, the player
// set-ups and the shop's table meet: what a mission start hands the player,
// and the scenes a mission leads to.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/GameSettings.h"
#include "mission/LevelManager.h"
#include "platform/audio/Sound.h"
#include "platform/core/Engine.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "profile/PlayerData.h"
#include "support/GameFixture.h"

namespace {

// Loads the registered mission scene for a chosen mission and vehicle, then checks what the player
// carries at the start and where each exit leads. start_mission() stores both choices, loads the
// scene and steps a frame; the helpers that find objects, press buttons or read the inventory need
// this done first, since they go through the active scene and LevelManager::Instance. Bought guns
// and bullets pass through the settings store, so fresh() empties it and drops the manager before
// each row of a test.
class MissionScene : public uw::testing::GameTest {
protected:
    MissionScene() {
        register_content(engine);
        // Instance is static and can outlast the test that set it, so it is dropped both before
        // and after each test.
        LevelManager::Instance.reset();
    }
    ~MissionScene() override { LevelManager::Instance.reset(); }

    // A fresh process and an empty store, as before any play.
    void fresh() {
        reinstall_game();
        LevelManager::Instance.reset();
    }
    // The mission scene loaded as mission selection and vehicle selection
    // leave it, run through its first frame.
    void start_mission(int32_t level, int32_t vehicle = 1) {
        GameManager::Instance().CurrentLevel = level;
        Preferences::Instance().set_CurrentPlayer(vehicle);
        engine.load_scene(4);
        engine.step();
    }
    uw::GameObject& find(const std::string& path) {
        uw::GameObject* o = engine.active_scene()->find_path(path);
        // A wrong path ends the test with its name in the message, where a null would be
        // dereferenced by the caller.
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    uw::Inventory& player_inventory() {
        return *LevelManager::Instance->Player_Main->get_component_in_children<uw::Inventory>();
    }
    std::vector<std::string> held_types() {
        std::vector<std::string> out;
        for (const uw::InventoryItem& i : player_inventory().items) out.push_back(i.item_type);
        return out;
    }
    void click(const std::string& path) {
        // A failed ASSERT returns from this helper only; the test that called it goes on.
        auto* button = find(path).get_component<uw::Button>();
        ASSERT_NE(button, nullptr) << path;
        EXPECT_EQ(button->click(), "") << path;
    }
    bool active(const std::string& path) { return find(path).active_in_hierarchy(); }
    // Frames until `done`, for at most `seconds` of real time.
    bool run_until(const std::function<bool()>& done, double seconds) {
        // Measured in real time because game time may be stopped while waiting, and a limit on
        // that clock would then never be reached.
        const double end = engine.real_time() + seconds;
        while (!done() && engine.real_time() < end) engine.step();
        // Asked once more, so that a condition met by the last step still counts.
        return done();
    }
    int scene_index() const { return engine.active_scene()->build_index(); }
};

// ---- what a mission start hands out

TEST_F(MissionScene, EveryGunTheShopSellsIsCarriedAsTheGunItsPageShows) {
    for (int32_t vehicle = 1; vehicle <= 3; ++vehicle)
        for (const settings::ShopItem& item : settings::kShopItems) {
            if (!item.is_gun()) continue;
            SCOPED_TRACE(std::string(item.name) + ", vehicle " + std::to_string(vehicle));
            fresh();
            Preferences::SetBool(item.key, false);  // bought, and nothing else
            start_mission(2, vehicle);

            const std::string type = item.gun.item_type, bullets = type + "Bullets";
            // The order counts in this comparison: the pistol and its bullets first, then the
            // bought gun and its own. The type with "Bullets" added names both the inventory item
            // and the stored count.
            EXPECT_EQ(held_types(), (std::vector<std::string>{"Pistol", "PistolBullets", type, bullets}));
            uw::Inventory& inv = player_inventory();
            uw::ShootableWeapon* gun = inv.weapon_for(type);
            ASSERT_NE(gun, nullptr);
            EXPECT_EQ(gun->game_object().name(), item.name);
            EXPECT_EQ(gun->clip_size, item.gun.clip);
            EXPECT_FLOAT_EQ(gun->hitscan_damage, item.gun.damage);
            // The clip is filled out of the mission's bullets and not on top of them: with 10
            // loaded, the inventory holds kMissionBullets - 10.
            EXPECT_EQ(gun->loaded + inv.amount(bullets), PlayerData::kMissionBullets);

            ASSERT_TRUE(inv.equip(type));
            ASSERT_TRUE(gun->fire());
            // The store is already one lower right after the shot, with no mission end in between.
            EXPECT_EQ(stored(bullets), PlayerData::kMissionBullets - 1) << "kept for the next mission";
        }
}

// ---- leaving

TEST_F(MissionScene, EveryWayOutOfAMissionReachesASceneWithGameTimeGoing) {
    auto win = [&] {
        GameManager::Instance().headShootBonus = 1;
        // LevelCheck() judges the counters as they stand, so they are set before it is called; the
        // panel then has up to 1.1 s to appear.
        GameManager::Instance().Objectives = 0;
        LevelManager::Instance->LevelCheck();
        ASSERT_TRUE(run_until([&] { return active("Canvas/LevelComplete"); }, 1.1));
    };
    auto lose = [&] {
        // The status goes in before LevelCheck(). This returns without waiting for the failure
        // panel, so one row can wait for it and another can leave 0.1 s later, ahead of it.
        GameManager::Instance().GameStatus = "Loose";
        LevelManager::Instance->LevelCheck();
    };
    const struct {
        const char* what;
        std::function<void()> leave;
        int reaches;
    } cases[] = {
        {"main menu while the reward lines count",
         [&] {
             win();
             engine.run_for(1.2);
             click("Canvas/LevelComplete/MainMenu");
         },
         1},
        {"exit from the result panel, the game stopped",
         [&] {
             win();
             engine.run_for(2);
             LevelManager::Instance->ExitGame();
         },
         1},
        {"next mission from the result panel, the game stopped",
         [&] {
             win();
             engine.run_for(2);
             click("Canvas/LevelComplete/Next");
         },
         2},
        {"retry from the failure panel",
         [&] {
             lose();
             ASSERT_TRUE(run_until([&] { return active("Canvas/LevelFailed"); }, 0.6));
             click("Canvas/LevelFailed/Retry");
         },
         4},
        {"main menu from the pause, before the failure panel shows",
         [&] {
             lose();
             engine.run_for(0.1);
             click("Canvas/HUD/Pause");
             click("Canvas/Pause/MainMenu");
         },
         1},
        {"pause while the main menu loads",
         [&] {
             click("Canvas/HUD/Pause");
             click("Canvas/Pause/MainMenu");
             // The menu has been asked for but the mission still runs, so the second pause falls
             // into the load. It must not carry a stopped clock into the menu.
             engine.run_for(0.2);
             click("Canvas/HUD/Pause");
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // Some rows end with the game stopped, so each one starts with the clock set going again.
        engine.set_time_scale(1);
        start_mission(3);
        click("Canvas/WholeInstruction/Mission3/Close");
        engine.run_for(1);
        // Kept for comparing addresses only. Retry loads the mission scene again under the same
        // index 4, so the index alone could not show that the scene changed.
        const uw::Scene* mission = engine.active_scene();
        c.leave();
        ASSERT_TRUE(run_until([&] { return engine.active_scene() != mission; }, 1.1));
        EXPECT_EQ(scene_index(), c.reaches);
        engine.run_for(1);  // whatever the mission left running has ended with it
        EXPECT_EQ(engine.time_scale(), 1);
        // Retry is the one row that lands in a mission again, where the opened briefing holds the
        // sound; after the others it must be playing.
        EXPECT_EQ(engine.service<uw::Sound>().paused(), c.reaches == 4) << "only a new briefing pauses it";
        // The time scale is only a setting, so one more step shows that game time really moves.
        const double before = engine.time();
        engine.step();
        EXPECT_GT(engine.time(), before);
    }
}

}  // namespace

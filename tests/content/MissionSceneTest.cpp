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
#include "platform/input/Input.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/physics/BoxCollider.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "profile/GameCurrency.h"
#include "profile/PlayerData.h"
#include "support/GameFixture.h"

namespace {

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
        auto* button = find(path).get_component<uw::Button>();
        ASSERT_NE(button, nullptr) << path;
        EXPECT_EQ(button->click(), "") << path;
    }
    bool active(const std::string& path) { return find(path).active_in_hierarchy(); }
    void set_active(const std::string& path, bool on) { find(path).set_active(on); }
    // Frames until `done`, for at most `seconds` of real time.
    bool run_until(const std::function<bool()>& done, double seconds) {
        const double end = engine.real_time() + seconds;
        while (!done() && engine.real_time() < end) engine.step();
        return done();
    }
    int scene_index() const { return engine.active_scene()->build_index(); }
};

// ---- what a mission start hands out

TEST_F(MissionScene, EveryGunTheShopSellsIsCarriedAsTheGunItsPageShows) {
    for (const settings::ShopItem& item : settings::kShopItems) {
        if (!item.is_gun()) continue;
        SCOPED_TRACE(item.name);
        fresh();
        Preferences::SetBool(item.key, false);  // bought, and nothing else
        start_mission(2);

        const std::string type = item.gun.item_type, bullets = type + "Bullets";
        EXPECT_EQ(held_types(), (std::vector<std::string>{"Pistol", "PistolBullets", type, bullets}));
        uw::Inventory& inv = player_inventory();
        uw::ShootableWeapon* gun = inv.weapon_for(type);
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->game_object().name(), item.name);
        EXPECT_EQ(gun->clip_size, item.gun.clip);
        EXPECT_FLOAT_EQ(gun->hitscan_damage, item.gun.damage);
        EXPECT_FLOAT_EQ(gun->fire_rate, item.gun.rate);
        EXPECT_FLOAT_EQ(gun->hitscan_range, item.gun.range);
        EXPECT_EQ(gun->loaded + inv.amount(bullets), PlayerData::kMissionBullets);
    }
}

// Each vehicle's set-up carries the gun vehicle selection shows for it, in
// hand from the start, beside the pistol and whatever was bought; bought
// as well, it carries the mission's bullets once.
TEST_F(MissionScene, EachVehiclesSetUpCarriesTheGunItsPanelShows) {
    const struct {
        int32_t vehicle;
        std::vector<const char*> bought;
        const char* in_hand;
        std::vector<std::string> held;
    } cases[] = {
        {1, {}, "Pistol", {"Pistol", "PistolBullets"}},
        {2, {}, "StG 44", {"Pistol", "PistolBullets", "AssaultRifle", "AssaultRifleBullets"}},
        {3, {}, "Remington 870", {"Pistol", "PistolBullets", "Shotgun", "ShotgunBullets"}},
        {2,
         {"Pistol1", "Pistol3"},
         "StG 44",
         {"Pistol", "PistolBullets", "AssaultRifle", "AssaultRifleBullets", "Pistol2", "Pistol2Bullets"}},
        {3,
         {"Pistol5", "Pistol4"},
         "Remington 870",
         {"Pistol", "PistolBullets", "Shotgun", "ShotgunBullets", "MachineGun", "MachineGunBullets"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("vehicle " + std::to_string(c.vehicle) + " with " + std::to_string(c.bought.size()) +
                     " bought");
        fresh();
        for (const char* key : c.bought) Preferences::SetBool(key, false);
        engine.load_scene(3);
        engine.step();
        const std::string shown =
            find("Canvas/Specs/Vehicle" + std::to_string(c.vehicle) + "/Gun").get_component<uw::Text>()->text;
        EXPECT_EQ(shown.rfind(std::string("Gun: ") + c.in_hand, 0), 0u) << shown;

        start_mission(2, c.vehicle);
        uw::Inventory& inv = player_inventory();
        EXPECT_EQ(held_types(), c.held);
        ASSERT_NE(inv.equipped.get(), nullptr);
        EXPECT_EQ(inv.equipped->game_object().name(), c.in_hand);
        for (const uw::ShootableWeapon* w : inv.held_weapons())
            EXPECT_EQ(w->loaded + inv.amount(w->ammo_type), PlayerData::kMissionBullets) << w->item_type;
    }
}

// A gun bought in the mission's own shop reaches the player's hands at the
// next start: the HUD's weapon button takes it up, and it fires with its
// own damage and clip, its bullets kept under its own key.
TEST_F(MissionScene, AGunBoughtInTheShopIsTakenUpWithTheWeaponButtonAndFiresAsItsOwn) {
    fresh();
    GameCurrency::Instance().set_Currency(800);
    start_mission(2);
    click("Canvas/WholeInstruction/Mission2/Close");
    set_active("Canvas/ShopPanel", true);
    click("Canvas/ShopPanel/Tabs/Tab2");
    click("Canvas/ShopPanel/Items/AutoMag III/Button");
    engine.step();
    EXPECT_TRUE(active("Canvas/ShopPanel/PurchaseSuccess")) << "Purchase successful!";
    EXPECT_EQ(GameCurrency::Instance().Currency(), 0);
    EXPECT_EQ(player_inventory().weapon_for("Pistol3")->held_by(player_inventory()), false)
        << "handed out at the next start";

    LevelManager::Instance->RetryLevel();
    ASSERT_TRUE(run_until([&] { return active("Canvas/WholeInstruction/Mission2"); }, 2));
    click("Canvas/WholeInstruction/Mission2/Close");
    uw::Inventory& inv = player_inventory();
    ASSERT_EQ(inv.equipped->game_object().name(), "Pistol");
    click("Canvas/HUD/Weapon");
    engine.run_frames(3);
    ASSERT_EQ(inv.equipped->game_object().name(), "AutoMag III");

    // A target a few metres ahead, where the crosshair's ray goes.
    const uw::Character* me = inv.game_object().get_component_in_children<uw::Character>();
    ASSERT_NE(me, nullptr);
    uw::Vec3 eye, ray;
    ASSERT_TRUE(me->aim_ray(eye, ray));
    uw::GameObject& target = engine.active_scene()->create_object("Target");
    target.transform().set_position(eye + ray * 8);
    target.add_component<uw::BoxCollider>().size = {2, 3, 0.5f};
    auto& health = target.add_component<uw::CharacterHealth>();
    health.max_health = 1000;
    health.max_shield = 0;
    engine.step();
    const float before = health.health();

    engine.service<uw::Input>().press(uw::Input::kFire);
    engine.run_for(0.1);
    engine.service<uw::Input>().release(uw::Input::kFire);
    engine.step();
    uw::ShootableWeapon& gun = *inv.equipped;
    EXPECT_EQ(gun.loaded, 9) << "its own clip of 10";
    EXPECT_FLOAT_EQ(before - health.health(), 30) << "its own damage";
    EXPECT_EQ(stored("Pistol3Bullets"), PlayerData::kMissionBullets - 1);
    EXPECT_EQ(stored("PistolBullets"), PlayerData::kMissionBullets) << "the pistol's are its own";
    EXPECT_EQ(inv.weapon_for("Pistol")->loaded, 12);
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

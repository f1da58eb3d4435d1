// The game's own mission scene, where the mission manager, the player
// set-ups and the shop's table meet: what each mission start hands the
// player, the result panels, and leaving the scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/GameSettings.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/store/SettingsStore.h"
#include "profile/PlayerData.h"
#include "profile/TestHooks.h"

namespace {

class MissionScene : public ::testing::Test {
protected:
    MissionScene() : store(engine.install<uw::SettingsStore>(std::make_unique<uw::MemoryStore>())) {
        register_content(engine);
        forget();
    }
    ~MissionScene() override { forget(); }

    void forget() {
        forget_profile_singletons_for_tests();
        LevelManager::Instance.reset();
    }
    // A fresh process and an empty store, as before any play.
    void fresh() {
        forget();
        store.delete_all();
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
    int32_t stored(const std::string& key) const { return store.get_int(key, -999); }

    uw::Engine engine;
    uw::SettingsStore& store;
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
            EXPECT_EQ(held_types(), (std::vector<std::string>{"Pistol", "PistolBullets", type, bullets}));
            uw::Inventory& inv = player_inventory();
            uw::ShootableWeapon* gun = inv.weapon_for(type);
            ASSERT_NE(gun, nullptr);
            EXPECT_EQ(gun->game_object().name(), item.name);
            EXPECT_EQ(gun->clip_size, item.gun.clip);
            EXPECT_FLOAT_EQ(gun->hitscan_damage, item.gun.damage);
            EXPECT_EQ(gun->loaded + inv.amount(bullets), PlayerData::kMissionBullets);

            ASSERT_TRUE(inv.equip(type));
            ASSERT_TRUE(gun->fire());
            EXPECT_EQ(stored(bullets), PlayerData::kMissionBullets - 1) << "kept for the next mission";
        }
}

}  // namespace

// Shop items, first-run defaults, the mission's grants and the ammunition
// the character keeps in the store.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ItemPickup.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/physics/CharacterController.h"
#include "platform/store/SettingsStore.h"
#include "profile/LockInApps.h"
#include "profile/PlayerData.h"
#include "profile/ProfileRules.h"
#include "profile/ReloadGun.h"
#include "support/GameFixture.h"

namespace {

// Runs small hand-built scenes on an engine and checks what they leave in the settings store and
// in the profile singletons. The first-run tests load a scene holding just the reset, while the
// mission tests build a player and run it for a frame. A test writes its preferences before the
// scene runs, because grants and hand-outs happen as the scene starts. Many values are read twice,
// through the singleton and through the store, to tell a saved change from one held in memory. The
// item flags mean locked: 1 is locked and 0 is owned.
const std::vector<std::string> kLockedOnFirstRun = {"Pistol1", "Pistol2", "Pistol3",       "Pistol4",
                                                    "Pistol5", "Vest1",   "Vest2",         "Vest3",
                                                    "Drink",   "AutoAim", "AutoHeadShoot", "AutoRelode"};

class ProfileGame : public uw::testing::GameTest {
protected:
    // With the frame time equal to the fixed step, each engine.step() moves the game on by the
    // same known amount, so counts such as run_frames(30) stand for a fixed stretch of game time.
    ProfileGame() { engine.set_frame_time(uw::Engine::fixed_delta_time()); }
};

// ---- the first run

class FirstRun : public ProfileGame {
protected:
    // The loading scene's part that the profile owns: the first-run reset,
    // first of its scene.
    FirstRun() {
        // The builder is registered here, not run. The scene is made when start_the_game() loads
        // it, so a test can still write to the store beforehand.
        engine.scenes().add(scene_index::kLoading, "Loading",
                            [](uw::Scene& s) { s.create_object("LockInApps").add_component<LockInApps>(); });
    }
    void start_the_game() {
        engine.load_scene(scene_index::kLoading);
        engine.step();
    }
};

TEST_F(FirstRun, AFreshInstallationGetsTheDefaults) {
    store.set_int("COINS_EARNED", 700);  // left over by an earlier install: the reset wipes it
    start_the_game();
    for (const std::string& key : kLockedOnFirstRun) EXPECT_EQ(stored(key), 1) << key;
    EXPECT_EQ(stored("PistolBullets"), 20);
    for (const char* key : {"Pistol2Bullets", "AssaultRifleBullets", "MachineGunBullets", "ShotgunBullets"})
        EXPECT_EQ(stored(key), 0) << key;
    const Preferences& p = Preferences::Instance();
    EXPECT_EQ(p.AutoHeadShoot(), 2);
    EXPECT_EQ(p.AutoAim(), 2);
    EXPECT_EQ(p.AutoReload(), 2);
    EXPECT_EQ(p.RevivePotion(), 1);
    EXPECT_EQ(stored("autoReload"), 2) << "saved, not only in memory";
    // The key itself must be gone; a stored 0 would fail here. The currency then reads 0 although
    // 700 was stored before the start.
    EXPECT_FALSE(store.has_key("COINS_EARNED"));
    EXPECT_EQ(GameCurrency::Instance().Currency(), 0);
    EXPECT_TRUE(Preferences::GetBool("isNotFirstTime"));
}

TEST_F(FirstRun, TheSecondRunKeepsWhatThePlayerBought) {
    start_the_game();
    Preferences::SetBool("Pistol1", false);  // bought in the shop
    // Both values differ from the first-run defaults, so a reset that ran again would show:
    // Pistol1 would be back at 1 and auto-aim at 2.
    Preferences::Instance().set_AutoAim(0);
    restart_game();    // the game is closed ...
    start_the_game();  // ... and started again
    EXPECT_EQ(stored("Pistol1"), 0);
    EXPECT_EQ(Preferences::Instance().AutoAim(), 0);
}

// ---- a mission

// One player set-up: the set-up root with its data, the character with its
// inventory and two weapons, and the auto-reload aid below the character.
class Mission : public ProfileGame {
protected:
    uw::GameObject* setup = nullptr;
    uw::GameObject* hero = nullptr;
    uw::ShootableWeapon* pistol = nullptr;
    uw::ShootableWeapon* shotgun = nullptr;
    std::vector<uw::ItemPickup*> pickups;

    Mission() { install_profile_rules(engine); }

    // Builds the scene without running it, so a test can still change it, such as switching the
    // hero off or adding a gunman. Each pair in weapons is a preference key and the item type its
    // pickup gives; several keys may share one type, and the order of the pairs is the order of
    // the hand-out.
    void build(uw::Scene& s, const std::vector<std::pair<std::string, std::string>>& weapons) {
        setup = &s.create_object("Player1");
        auto& data = setup->add_component<PlayerData>();
        hero = &s.create_object("Hero", setup);
        hero->set_tag("Player");
        hero->add_component<uw::CharacterController>();
        auto& health = hero->add_component<uw::CharacterHealth>();
        health.max_shield = 100;
        hero->add_component<uw::Inventory>();
        for (const char* type : {"Pistol", "Shotgun"}) {
            auto& w = s.create_object(type, hero).add_component<uw::ShootableWeapon>();
            w.item_type = type;
            // Has to match the bullet item named in the pickups below, or the weapon would not
            // find its ammunition in the inventory.
            w.ammo_type = std::string(type) + "Bullets";
            // Six rounds explain the counts in the tests: of 500 bullets, 6 are loaded and 494
            // stay in the inventory.
            w.clip_size = 6;
            w.fire_rate = 100;
            // Thirty frames must outlast this; the tests run that many before they count on a
            // finished reload.
            w.reload_time = 0.5f;
            (w.item_type == "Pistol" ? pistol : shotgun) = &w;
        }
        auto& aid = s.create_object("Aids", hero).add_component<ReloadGun>();
        // Both pointers are set by the loop above, so the aid has to come after it.
        aid.guns = {pistol, shotgun};
        for (auto& [key, type] : weapons) {
            auto& pickup = s.create_object(key + "Pickup").add_component<uw::ItemPickup>();
            pickup.items = {{type, 1}, {type + "Bullets", 30}};
            pickups.push_back(&pickup);
            WeaponItemBO item;
            item.preferenceKey = key;
            item.Weapon = &pickup;
            data.Weapons.push_back(item);
        }
    }
    // Preferences have to be written before this call, since by its return the mission's grants
    // are made and the owned weapons handed out.
    void run(const std::vector<std::pair<std::string, std::string>>& weapons = {{"Pistol1", "Pistol"}}) {
        auto scene = std::make_unique<uw::Scene>(4, "Mission");
        build(*scene, weapons);
        engine.run_scene(std::move(scene));
        engine.step();  // everything starts
    }
    uw::Inventory& inventory() { return *hero->get_component<uw::Inventory>(); }
    // Keeps the inventory's own order and lists items with amount 0 too, so one comparison checks
    // order, kinds and counts.
    std::vector<std::string> held() {
        std::vector<std::string> out;
        for (auto& i : inventory().items) out.push_back(i.item_type + " " + std::to_string(i.amount));
        return out;
    }
};

TEST_F(Mission, StartsWithTheMissionsAidChargesAndBulletsWhateverWasStored) {
    Preferences::SetBool("Pistol1", false);
    Preferences::Instance().set_AutoAim(0);
    store.set_int("ShotgunBullets", 3);
    run();
    EXPECT_EQ(Preferences::Instance().AutoAim(), 5);
    EXPECT_EQ(Preferences::Instance().AutoReload(), 100);
    EXPECT_EQ(stored("autoAim"), 5);
    for (const char* key : {"Pistol2Bullets", "AssaultRifleBullets", "MachineGunBullets", "ShotgunBullets"})
        EXPECT_EQ(stored(key), 500) << key;
    EXPECT_EQ(held(), (std::vector<std::string>{"Pistol 0", "PistolBullets 494"}))
        << "the store's 500, not the pickup's 30; six went into the clip";
    EXPECT_EQ(pistol->loaded, 6);
}

// The starting loadout is handed out when the inventory is made, from the
// stock the last mission left; wherever the data sits, and whenever the
// character is made, the pistol carries the mission's 500 and a shot stores
// what it holds.
TEST_F(Mission, TheStartingLoadoutCarriesTheMissionsBulletsWhateverWasMadeFirst) {
    enum class Layout { DataAboveCharacter, DataAfterCharacter, CharacterMadeAfterTheStart };
    const struct {
        Layout layout;
        const char* what;
    } cases[] = {
        {Layout::DataAboveCharacter, "the data is made before the inventory"},
        {Layout::DataAfterCharacter, "the inventory is made before the data"},
        {Layout::CharacterMadeAfterTheStart, "the character is made after the data started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart_game();
        // Written anew for each case, as the shot at the end of the case before left 499 in the
        // store.
        store.set_int("PistolBullets", 20);  // what the first run leaves
        auto scene = std::make_unique<uw::Scene>(4, "Mission");
        uw::GameObject& root = scene->create_object("Player1");
        if (c.layout != Layout::DataAfterCharacter) root.add_component<PlayerData>();
        uw::GameObject& character = scene->create_object("Hero", &root);
        // The loadout itself brings no bullets, so the 500 expected below can only come from the
        // stock.
        character.add_component<uw::Inventory>().starting_items = {{"Pistol", 1}, {"PistolBullets", 0}};
        auto& gun = scene->create_object("Pistol", &character).add_component<uw::ShootableWeapon>();
        gun.item_type = "Pistol";
        gun.ammo_type = "PistolBullets";
        gun.clip_size = 12;
        if (c.layout == Layout::DataAfterCharacter)
            scene->create_object("Data", &root).add_component<PlayerData>();
        if (c.layout == Layout::CharacterMadeAfterTheStart) character.set_active(false);
        engine.run_scene(std::move(scene));
        engine.step();
        // Changes something only in the last layout, where the character was inactive through the
        // start. No frame follows, so the inventory and the clip must be filled during activation
        // itself.
        character.set_active(true);

        auto& inv = *character.get_component<uw::Inventory>();
        EXPECT_EQ(stored("PistolBullets"), 500);
        EXPECT_EQ(gun.loaded, 12);
        EXPECT_EQ(inv.amount("PistolBullets"), 488);
        ASSERT_TRUE(gun.fire());
        // A shot stores loaded and spare together: 11 left in the clip and 488 in the inventory
        // make 499.
        EXPECT_EQ(stored("PistolBullets"), 499);
    }
}

TEST_F(Mission, HandsOutOnlyOwnedWeaponsInTheirOrder) {
    Preferences::SetBool("Shotgun1", false);
    Preferences::SetBool("Pistol1", false);
    Preferences::SetBool("Pistol3", true);  // still locked
    // "Pistol5" was never written: it counts as locked.
    run({{"Shotgun1", "Shotgun"}, {"Pistol3", "Pistol"}, {"Pistol5", "Pistol"}, {"Pistol1", "Pistol"}});
    // Three of the entries give a Pistol, so the count shows that just one was handed out; a
    // second would have added its bullets to the 494.
    EXPECT_EQ(held(),
              (std::vector<std::string>{"Shotgun 0", "ShotgunBullets 494", "Pistol 0", "PistolBullets 494"}));
    EXPECT_EQ(inventory().equipped.get(), shotgun) << "the first weapon handed out is in hand";

    // Handed out again (a revive, the mission manager): same order, more bullets.
    setup->get_component<PlayerData>()->loadWeapons();
    // The clips are still full, so the second hand-out goes wholly to the spare: 494 + 500 = 994.
    EXPECT_EQ(held(),
              (std::vector<std::string>{"Shotgun 0", "ShotgunBullets 994", "Pistol 0", "PistolBullets 994"}));
}

TEST_F(Mission, WithoutAnInventoryNothingIsHandedOut) {
    Preferences::SetBool("Pistol1", false);
    auto scene = std::make_unique<uw::Scene>(4, "Mission");
    build(*scene, {{"Pistol1", "Pistol"}});
    // Done before the scene runs, so the hero's inventory is never made active, while the data on
    // the set-up root above still starts.
    hero->set_active(false);  // no inventory in the scene
    engine.run_scene(std::move(scene));
    engine.step();
    EXPECT_TRUE(inventory().items.empty());
    EXPECT_EQ(Preferences::Instance().AutoReload(), 100) << "the grants happen all the same";
}

TEST_F(Mission, ThePlayersDataStartsBeforeTheAutoReloadDecides) {
    // With 0 charges an aid that decided first would stay off. It comes on only if the mission's
    // 100 are granted before it looks.
    Preferences::Instance().set_AutoReload(0);  // none left from the last mission
    run();
    EXPECT_TRUE(hero->find_child("Aids")->get_component<ReloadGun>()->isAutoReload);
    EXPECT_TRUE(GameManager::Instance().isAutoReload);
    EXPECT_TRUE(pistol->auto_reload);
    EXPECT_TRUE(shotgun->auto_reload);
}

TEST_F(Mission, ReloadsUnderTheAidSpendChargesAndTheLastOneSwitchesItOff) {
    Preferences::SetBool("Pistol1", false);
    run();
    auto* aid = hero->find_child("Aids")->get_component<ReloadGun>();
    Preferences& profile = Preferences::Instance();

    EXPECT_FALSE(pistol->start_reload()) << "full clip: refused";
    EXPECT_EQ(profile.AutoReload(), 100) << "a refused reload costs nothing";
    // Makes room in the clip of 6, so that this reload is accepted and costs one charge.
    pistol->loaded = 2;
    aid->Reload();  // by hand, while the aid is on
    EXPECT_EQ(profile.AutoReload(), 99);
    EXPECT_FALSE(pistol->start_reload()) << "already reloading";
    EXPECT_EQ(profile.AutoReload(), 99);
    // Lets the reload finish; one still under way would refuse the next.
    engine.run_frames(30);

    profile.set_AutoReload(1);
    // One bullet left, so the shot empties the clip, and the reload it sets off spends the only
    // charge.
    pistol->loaded = 1;
    ASSERT_TRUE(pistol->fire());  // the last bullet: the aid reloads
    EXPECT_TRUE(pistol->is_reloading());
    EXPECT_EQ(profile.AutoReload(), 0);
    EXPECT_TRUE(pistol->auto_reload) << "switched off in the next frame";
    engine.step();
    EXPECT_FALSE(aid->isAutoReload);
    EXPECT_FALSE(GameManager::Instance().isAutoReload);
    EXPECT_FALSE(pistol->auto_reload);
    EXPECT_FALSE(shotgun->auto_reload);

    engine.run_frames(30);
    pistol->loaded = 0;
    ASSERT_TRUE(pistol->start_reload());
    EXPECT_EQ(profile.AutoReload(), 0) << "with the aid off a reload is free";
    // New charges alone must not bring the aid back once it has run out.
    profile.set_AutoReload(5);
    engine.step();
    EXPECT_FALSE(pistol->auto_reload) << "never on again in this mission";
}

TEST_F(Mission, EveryShotStoresTheWeaponsBulletsAndTheLastLoadedOneLeavesTheSpare) {
    Preferences::SetBool("Pistol1", false);
    store.set_int("Pistol", 0);
    run();
    // Uses up 464 of the 494 spare bullets.
    inventory().use("PistolBullets", inventory().amount("PistolBullets") - 30);  // 30 spare
    pistol->loaded = 1;
    // Otherwise emptying the clip would start a reload by itself, and the start_reload() below
    // would be refused.
    pistol->auto_reload = false;
    // Drops what the start logged, so the single line counted below belongs to the shot.
    engine.log().clear();
    ASSERT_TRUE(pistol->fire());
    EXPECT_EQ(stored("PistolBullets"), 30);
    ASSERT_EQ(engine.log().lines().size(), 1u);
    EXPECT_EQ(engine.log().lines()[0].text, "30");
    engine.step();
    ASSERT_TRUE(pistol->start_reload());
    engine.run_frames(30);
    ASSERT_TRUE(pistol->fire());
    // The reload moved 6 of the 30 into the clip, and the shot left 5 there: 5 + 24 = 29.
    EXPECT_EQ(stored("PistolBullets"), 29) << "loaded 5 and 24 spare";
}

TEST_F(Mission, ThePlayersShieldStartsAtTheProfilesValue) {
    store.set_int("shieldvalue", 35);
    auto scene = std::make_unique<uw::Scene>(4, "Mission");
    build(*scene, {});
    auto& gunman = scene->create_object("Gunman");
    // Outside the player's set-up and without the Player tag, the gunman begins at his own
    // maximum, not at the stored 35.
    gunman.add_component<uw::CharacterHealth>().max_shield = 60;
    // No step follows, so the shields must already be set when the scene is made, before a first
    // frame.
    engine.run_scene(std::move(scene));
    EXPECT_FLOAT_EQ(hero->get_component<uw::CharacterHealth>()->shield(), 35);
    EXPECT_FLOAT_EQ(gunman.get_component<uw::CharacterHealth>()->shield(), 60);
}

}  // namespace

#include "content/MissionScene.h"

#include <array>
#include <string>

#include "combat/AutoAimScript.h"
#include "combat/AutoHeadAimScript.h"
#include "content/City.h"
#include "content/CoinShop.h"
#include "content/GameSettings.h"
#include "content/SceneKit.h"
#include "mission/HelpingInstructions.h"
#include "mission/LevelManager.h"
#include "mission/PlayerLife.h"
#include "mission/ReviveOffer.h"
#include "mission/ReviveOpener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/nav/Navigation.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/FollowCamera.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ItemPickup.h"
#include "platform/packages/onfoot/LayerManager.h"
#include "platform/packages/onfoot/Respawner.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Canvas.h"
#include "platform/view/Camera.h"
#include "profile/PlayerData.h"
#include "profile/ReloadGun.h"
#include "profile/SceneIndex.h"

namespace {

using uw::GameObject;
using uw::Scene;
using uw::Vec2;
using uw::Vec3;

constexpr Vec2 kFullScreen{1280, 720};
constexpr int kVehicles = 3;
constexpr float kPlayerHealth = 100;

struct MissionData {
    int32_t objectives;
    float clock_start;
    const char* district;  // of the city, where the mission plays
    const char* instruction;
};

// Until the missions' own content lands, each mission is its root, its
// spawn point on a corner of its district, a marker at the district's far
// corner, and its briefing.
const std::array<MissionData, 10> kMissions = {{
    {1, 0, "Old Town", "Walk to the marker and meet your contact."},
    {3, 0, "Warehouses", "Clear the warehouse of gunmen and find the bag."},
    {2, 0, "Market", "Drive the car to the drop point."},
    {3, 0, "Harbour", "Take the docks back and recover the bag."},
    {4, 0, "Bank Quarter", "Break the crew at the bank and reach the cash machine."},
    {2, 0, "Station", "Chase the informer down on the motorbike."},
    {3, 0, "Park", "Hold the street against the rival gang."},
    {2, 0, "Garages", "Park the car in the garage."},
    {3, 0, "Compound", "Get into the compound and free your partner."},
    {5, 0, "Heights", "Finish the boss and take the city."},
}};

const std::vector<std::string> kHints = {
    "Tap the fire button to shoot at the gunman you face.",
    "Aim aids and weapons wait in the shop zone.",
    "Walk up to a car and tap the door button to drive.",
};

uw::Button& labelled_button(Scene& s, GameObject* parent, const std::string& name, const std::string& caption,
                            bool active = true) {
    uw::Button& b = kit::button(s, parent, name, active);
    kit::text(s, &b.game_object(), "Label", caption);
    return b;
}

GameObject& full_screen_panel(Scene& s, GameObject* parent, const std::string& name, bool active = false) {
    return kit::panel(s, parent, name, active, kFullScreen);
}

uw::AudioSource& sound(Scene& s, GameObject* parent, const std::string& name, bool active, bool on_awake) {
    GameObject& o = kit::object(s, parent, name, {}, {}, active);
    auto& a = o.add_component<uw::AudioSource>();
    a.clip = name;
    a.play_on_awake = on_awake;
    return a;
}

// A gun on the character, named as the player knows it.
uw::ShootableWeapon& weapon(Scene& s, GameObject& character, const std::string& name,
                            const settings::Gun& gun) {
    GameObject& o = kit::object(s, &character, name, {0.3f, 1.4f, 0.4f});
    auto& w = o.add_component<uw::ShootableWeapon>();
    w.item_type = gun.item_type;
    w.ammo_type = w.item_type + "Bullets";
    w.clip_size = gun.clip;
    // Empty: the clip is filled from the bullets handed out with the weapon,
    // so what it holds is part of the stock the store keeps.
    w.loaded = 0;
    w.hitscan_damage = gun.damage;
    return w;
}

struct Hud {
    uw::Canvas* canvas = nullptr;
    uw::UiRect* crosshair = nullptr;
    uw::Slider* health = nullptr;
};

// One player set-up: the on-foot character with its camera and weapons,
// the data that hands the owned weapons out, and the respawner. What
// follows the character in the city rides with it: the minimap, and the
// traffic around the camera.
GameObject& player_setup(Scene& s, GameObject& players, int vehicle, const Hud& hud, const City& city) {
    GameObject& setup = kit::object(s, &players, "Player" + std::to_string(vehicle));
    auto& data = setup.add_component<PlayerData>();
    auto& respawner = setup.add_component<uw::Respawner>();

    GameObject& character = kit::object(s, &setup, "Character", {}, "Player");
    respawner.character = character;
    character.add_component<uw::CharacterController>();
    auto& health = character.add_component<uw::CharacterHealth>();
    health.max_health = kPlayerHealth;
    health.max_shield = kPlayerHealth;
    health.spawn_invincibility_time = 1;
    auto& inventory = character.add_component<uw::Inventory>();
    const std::string pistol = settings::kStartingPistol.item_type;
    inventory.starting_items = {{pistol, 1}, {pistol + "Bullets", 0}};
    auto& walker = character.add_component<uw::Character>();
    walker.crosshair = hud.crosshair;
    walker.canvas = hud.canvas;
    character.add_component<PlayerLife>().healthBar = hud.health;
    character.add_component<uw::MapItem>().icon = "player";

    auto& reload = character.add_component<ReloadGun>();
    reload.guns.push_back(
        weapon(s, character, settings::kStartingPistol.item_type, settings::kStartingPistol));
    // Each gun of the shop, handed out once it is bought, in the shop's order.
    GameObject& pickups = kit::object(s, &setup, "WeaponPickups");
    for (const settings::ShopItem& item : settings::kShopItems) {
        if (!item.is_gun()) continue;
        reload.guns.push_back(weapon(s, character, item.name, item.gun));
        const std::string type = item.gun.item_type;
        auto& pickup = kit::object(s, &pickups, item.name).add_component<uw::ItemPickup>();
        pickup.items = {{type, 1}, {type + "Bullets", 0}};
        WeaponItemBO bo;
        bo.preferenceKey = item.key;
        bo.Weapon = pickup;
        data.Weapons.push_back(bo);
    }

    GameObject& camera = kit::object(s, &setup, "Camera", {0, 2.5f, -4.5f}, uw::Camera::kMainCameraTag);
    camera.add_component<uw::Camera>();
    camera.add_component<uw::FollowCamera>().target = character;
    ride_traffic(s, camera, city);
    auto& map = kit::object(s, &setup, "Minimap").add_component<uw::Minimap>();
    map.target = character;
    map.range = 60;
    return setup;
}

}  // namespace

void build_mission_scene(Scene& s) {
    GameObject& controller = kit::object(s, nullptr, "GameController", {}, "GameController");
    auto& m = controller.add_component<LevelManager>();
    controller.add_component<ReviveOpener>().Manager = m;

    GameObject& world = kit::object(s, nullptr, "World");
    kit::object(s, &world, "Layers").add_component<uw::LayerManager>();
    const City city = build_city(s);

    GameObject& zones = kit::object(s, nullptr, "Zones");
    // On the pavement corner at the middle of the city.
    GameObject& shop = kit::object(s, &zones, "Shop", {5, 0, 5}, "shop");
    auto& shop_volume = shop.add_component<uw::BoxCollider>();
    shop_volume.is_trigger = true;
    shop_volume.size = {3, 3, 3};
    m.ShopTrigger = shop;
    // On the pavement in front of the bank, in the Bank Quarter.
    GameObject& atm = kit::object(s, &zones, "ATM", {5, 0, -20}, {}, false);
    auto& atm_volume = atm.add_component<uw::BoxCollider>();
    atm_volume.is_trigger = true;
    atm_volume.size = {2, 3, 2};
    m.ATMTrigger = atm;

    // ---- the interface
    GameObject& canvas = kit::object(s, nullptr, "Canvas");
    auto& canvas_rect = canvas.add_component<uw::Canvas>();

    GameObject& hud = kit::panel(s, &canvas, "HUD", true, kFullScreen);
    m.Timer = kit::text(s, &hud, "Timer", "00:00");
    m.TotalBucks = kit::text(s, &hud, "Coins", "$ 0");
    m.Headshhot = kit::text(s, &hud, "AutoHeadShot", "0");
    m.AutoAim = kit::text(s, &hud, "AutoAim", "0");
    m.Reload = kit::text(s, &hud, "AutoReload", "0");
    m.helth = kit::slider(s, &hud, "Health", 0, kPlayerHealth, kPlayerHealth);
    GameObject& crosshair = kit::panel(s, &hud, "Crosshair", true, {32, 32});
    // The aiming aids hold the crosshair; each one's button sits on the
    // other aid, whose list it clears.
    auto& auto_aim = canvas.add_component<AutoAimScript>();
    auto& auto_head = canvas.add_component<AutoHeadAimScript>();
    auto_aim.Crosshire = crosshair.get_component<uw::UiRect>();
    auto_head.Crosshire = auto_aim.Crosshire;
    crosshair.get_component<uw::UiRect>()->anchored_position = kCrosshairRest;
    labelled_button(s, &hud, "AutoHeadShotAid", "Head Shot").bind(canvas, "AutoAimScript", "AutoHeadshoot");
    labelled_button(s, &hud, "AutoAimAid", "Auto Aim").bind(canvas, "AutoHeadAimScript", "AutoAim");
    GameObject& pause = full_screen_panel(s, &canvas, "Pause");
    labelled_button(s, &hud, "Pause", "Pause")
        .bind(controller, "LevelManager", "PauseGame")
        .bind(pause, "GameObject", "SetActive", uw::Value(true));

    GameObject& bar = kit::panel(s, &canvas, "Instruction", false, {900, 60});
    m.Instruction_Panel = bar;
    m.Instruction_txt = kit::text(s, &bar, "Text");

    GameObject& briefings = kit::object(s, &canvas, "WholeInstruction");
    GameObject& levels = kit::object(s, nullptr, "Levels");
    for (size_t i = 0; i < kMissions.size(); ++i) {
        const MissionData& md = kMissions[i];
        const std::string number = std::to_string(i + 1);
        GameObject& root = kit::object(s, &levels, "Level" + number, {}, {}, false);
        const city::District& where = city::district(md.district);
        const city::Place start = where.start();
        GameObject& spawn = kit::object(s, &root, "SpawnPoint", start.at);
        spawn.transform().set_euler_angles({0, start.heading, 0});
        kit::object(s, &root, "Marker", where.meeting_point()).add_component<uw::MapItem>().icon = "goal";
        GameObject& briefing = full_screen_panel(s, &briefings, "Mission" + number);
        kit::text(s, &briefing, "Title", "Mission " + number);
        kit::text(s, &briefing, "Text", md.instruction);
        labelled_button(s, &briefing, "Close", "Play").bind(controller, "LevelManager", "HideInstruction");

        Level_Data level;
        level.Level_Object = root;
        level.Spawn_Point = spawn;
        level.Objective = md.objectives;
        level.Level_Time = md.clock_start;
        level.WholeInstruction = briefing;
        level.Instruction = md.instruction;
        m.Levels.push_back(level);
    }

    GameObject& hints = kit::panel(s, &canvas, "Hints", false, {600, 120});
    GameObject& bubble = kit::panel(s, &hints, "Bubble", false, {600, 120});
    auto& rolling = hints.add_component<HelpingInstructions>();
    rolling.instructions = kHints;
    rolling.instructionText = kit::text(s, &bubble, "Text");
    m.HelpingIns = hints;

    // Results: the reward lines count up on the panel the mission ends on,
    // the last mission's own or the others'.
    GameObject& complete = full_screen_panel(s, &canvas, "LevelComplete");
    kit::text(s, &complete, "Title", "Mission Complete");
    m.HealthBonus = kit::text(s, &complete, "HealthBonus", "0");
    m.TimeBonus = kit::text(s, &complete, "TimeBonus", "0");
    m.HeadShootBonus = kit::text(s, &complete, "HeadShootBonus", "0");
    labelled_button(s, &complete, "Next", "Next Mission").bind(controller, "LevelManager", "NextLevel");
    labelled_button(s, &complete, "Retry", "Replay").bind(controller, "LevelManager", "RetryLevel");
    labelled_button(s, &complete, "MainMenu", "Main Menu").bind(controller, "LevelManager", "MainMenu");
    m.LevelComplete = complete;

    GameObject& final_complete = full_screen_panel(s, &canvas, "FinalComplete");
    kit::text(s, &final_complete, "Title", "The City Is Yours");
    m.FinalHealthBonus = kit::text(s, &final_complete, "HealthBonus", "0");
    m.FinalTimeBonus = kit::text(s, &final_complete, "TimeBonus", "0");
    m.FinalHeadShootBonus = kit::text(s, &final_complete, "HeadShootBonus", "0");
    labelled_button(s, &final_complete, "Next", "Continue").bind(controller, "LevelManager", "NextLevel");
    labelled_button(s, &final_complete, "MainMenu", "Main Menu").bind(controller, "LevelManager", "MainMenu");
    m.FinalComplete = final_complete;

    GameObject& failed = full_screen_panel(s, &canvas, "LevelFailed");
    kit::text(s, &failed, "Title", "Mission Failed");
    labelled_button(s, &failed, "Retry", "Retry").bind(controller, "LevelManager", "RetryLevel");
    labelled_button(s, &failed, "MainMenu", "Main Menu").bind(controller, "LevelManager", "MainMenu");
    labelled_button(s, &failed, "Store", "Shop").bind(controller, "LevelManager", "Store");
    labelled_button(s, &failed, "Info", "Why?").bind(controller, "LevelManager", "FailedInformation");
    m.LevelFailed = failed;
    const std::array<std::pair<int, const char*>, 4> failure_hints = {{
        {3, "The drop point takes a car: walking there does not count."},
        {5, "Keep moving at the bank: the crew flanks whoever stands still."},
        {7, "Stay behind cover while the gang reloads."},
        {10, "The boss's guards go first; save your head shots for him."},
    }};
    std::array<GameObject*, 4> hint_panels{};
    for (size_t i = 0; i < failure_hints.size(); ++i) {
        GameObject& p = kit::panel(s, &failed, "Info" + std::to_string(failure_hints[i].first), false);
        kit::text(s, &p, "Text", failure_hints[i].second);
        kit::toggle_button(s, &p, "Close", p, false);
        hint_panels[i] = &p;
    }
    m.Level3FailedInfo = hint_panels[0];
    m.Level5FailedInfo = hint_panels[1];
    m.Level7FailedInfo = hint_panels[2];
    m.Level10FailedInfo = hint_panels[3];

    GameObject& revive = full_screen_panel(s, &canvas, "Revive");
    revive.add_component<ReviveOffer>().Manager = m;
    kit::text(s, &revive, "Title", "Revive?");
    m.totalrevive = kit::text(s, &revive, "Potions", "0");
    labelled_button(s, &revive, "UsePotion", "Use a Potion").bind(controller, "LevelManager", "retriveup");
    labelled_button(s, &revive, "WatchVideo", "Watch a Video").bind(revive, "ReviveOffer", "WatchVideo");
    labelled_button(s, &revive, "GiveUp", "Give Up").bind(controller, "LevelManager", "LevelFailedMethod");
    m.retrive = revive;

    // The pause panel was made above, for the HUD's pause control.
    kit::text(s, &pause, "Title", "Paused");
    labelled_button(s, &pause, "Resume", "Resume")
        .bind(pause, "GameObject", "SetActive", uw::Value(false))
        .bind(controller, "LevelManager", "ResumeGame");
    labelled_button(s, &pause, "Retry", "Restart").bind(controller, "LevelManager", "RetryLevel");
    labelled_button(s, &pause, "MainMenu", "Main Menu").bind(controller, "LevelManager", "MainMenu");

    // The coin shop opens here from the shop zone. Buying the AutoMag II
    // shows an objective on the HUD.
    GameObject& shop_objective =
        kit::text(s, &hud, "ShopObjective", "New objective: put the AutoMag II to work on the gunmen.", false)
            .game_object();
    CoinShopOptions shop_options;
    shop_options.objective = &shop_objective;
    shop_options.menu_button = true;
    build_coin_shop(s, kit::panel(s, &canvas, "ShopPanel", false, kFullScreen), shop_options);

    GameObject& loading = full_screen_panel(s, &canvas, "Loading");
    kit::text(s, &loading, "Text", "Loading...");
    m.FillBar = kit::image(s, &loading, "Bar", "LoadingBar");
    m.LoadingScreen = loading;
    build_city_interface(s, canvas, hud);

    GameObject& audio = kit::object(s, nullptr, "Audio");
    m.LevelCompleteSFX = sound(s, &audio, "LevelComplete", false, true).game_object();
    m.LevelFailedSFX = sound(s, &audio, "LevelFailed", false, true).game_object();
    m.coinsaudio = sound(s, &audio, "Coins", true, false);

    // ---- the players, one set-up per vehicle
    Hud h{&canvas_rect, crosshair.get_component<uw::UiRect>(), m.helth.get()};
    GameObject& players = kit::object(s, nullptr, "Players");
    for (int v = 1; v <= kVehicles; ++v) m.Players.push_back(player_setup(s, players, v, h, city));
}

void register_mission_scene(uw::Engine& engine) {
    engine.scenes().add(scene_index::kMission, "Mission", build_mission_scene);
    // The city's streets, gates and yards are metres wide: cells of three
    // quarters of a metre bake its navigation mesh in a tenth of the time
    // and a fifth of the memory of the finest, and keep paths that far
    // from every wall, clear of a walker's shoulders.
    engine.service<uw::Navigation>().settings.cell_size = 0.75f;
    // Scripts name these before a mission has run.
    LevelManager::static_type();
    HelpingInstructions::static_type();
}

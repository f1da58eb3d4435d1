#include "content/MissionScene.h"

#include <array>
#include <initializer_list>
#include <string>

#include "combat/AutoAimScript.h"
#include "combat/AutoHeadAimScript.h"
#include "content/City.h"
#include "content/CoinShop.h"
#include "content/GameSettings.h"
#include "content/MenuKit.h"
#include "content/SceneKit.h"
#include "content/kit/Looks.h"
#include "content/kit/Stage.h"
#include "content/kit/Story.h"
#include "content/kit/Vehicles.h"
#include "content/kit/Zones.h"
#include "content/missions/Mission.h"
#include "mission/HelpingInstructions.h"
#include "mission/LevelManager.h"
#include "mission/PlayerFollowers.h"
#include "mission/PlayerLife.h"
#include "mission/ReviveOffer.h"
#include "mission/ReviveOpener.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualButton.h"
#include "platform/nav/NavCache.h"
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
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlGroup.h"
#include "platform/view/Camera.h"
#include "platform/view/Look.h"
#include "profile/PlayerData.h"
#include "profile/ReloadGun.h"
#include "profile/SceneIndex.h"
#include "story/TypeWriterEffect.h"
#include "story/myDialogSystem.h"
#include "vehicles/CarAndBikeSpawn.h"

namespace {

using uw::GameObject;
using uw::Scene;
using uw::Vec2;
using uw::Vec3;

constexpr Vec2 kFullScreen{1280, 720};
constexpr int kVehicles = 3;
constexpr float kPlayerHealth = 100;
constexpr float kPlayerHeight = 1.85f;  // metres, the figure drawn

// The district of the city each mission plays in, mission 1 first.
// The drivable cars carry a child tagged this and their name: a traffic
// car the player walks up to hands over to the one it names.
constexpr const char* kTrafficLinkTag = "Drivable";
constexpr const char* kRewardMessage = "Your cut is in: 1000 coins. Now finish the job.";

const std::vector<std::string> kHints = {
    "Tap the fire button to shoot at the gunman you face.",
    "Aim aids and weapons wait in the shop zone.",
    "Walk up to a car and tap the door button to drive.",
};

uw::Button& labelled_button(Scene& s, GameObject* parent, const std::string& name,
                            const std::string& caption) {
    return kit::captioned_button(s, parent, name, caption);
}

uw::Button& labelled_button(Scene& s, GameObject* parent, const std::string& name, const std::string& caption,
                            uw::Vec2 at, uw::Vec2 size = {260, 76}) {
    uw::Button& b = labelled_button(s, parent, name, caption);
    kit::place(b.game_object(), at, size);
    return b;
}

// A text of a panel, where it goes on it.
uw::Text& placed_text(Scene& s, GameObject& parent, const std::string& name, const std::string& initial,
                      uw::Vec2 at, uw::Vec2 size) {
    uw::Text& t = kit::text(s, &parent, name, initial);
    kit::place(t.game_object(), at, size);
    return t;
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

// An element of the HUD's top row, `slot` from the left; the health bar
// takes the right end.
template <class T>
T& top_row(T& element, int slot) {
    kit::place(element.game_object(), {-530.0f + 190.0f * static_cast<float>(slot), 330}, {180, 40});
    return element;
}

// How a gun of the shop looks in the player's hands.
kit::looks::Gun gun_look(const settings::Gun& gun) {
    const std::string_view type = gun.item_type;
    if (type == "AssaultRifle") return kit::looks::Gun::Rifle;
    if (type == "MachineGun") return kit::looks::Gun::MachineGun;
    if (type == "Shotgun") return kit::looks::Gun::Shotgun;
    return kit::looks::Gun::Pistol;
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
    w.fire_rate = gun.rate;
    w.hitscan_range = gun.range;
    // What the fights show, by the looks of kit::looks::define_effects().
    w.muzzle_flash = "MuzzleFlash";
    w.hit_effect = "HitSpark";
    kit::looks::held_gun(o, gun_look(gun), kPlayerHeight);
    return w;
}

// A result panel, its title along the top.
GameObject& result_panel(Scene& s, GameObject& canvas, const std::string& name, const std::string& title) {
    GameObject& panel = full_screen_panel(s, &canvas, name);
    kit::place(kit::text(s, &panel, "Title", title).game_object(), {0, 250}, {800, 60});
    return panel;
}

// The lines a result panel counts the reward up on, each number beside a
// label of its own, so that every screen shows the same words.
struct RewardLines {
    uw::Text* health = nullptr;
    uw::Text* time = nullptr;
    uw::Text* head_shots = nullptr;
};
RewardLines reward_lines(Scene& s, GameObject& panel) {
    const struct {
        const char* name;
        const char* label;
        uw::Text* RewardLines::*text;
    } kLines[] = {{"HealthBonus", "Health bonus", &RewardLines::health},
                  {"TimeBonus", "Time bonus", &RewardLines::time},
                  {"HeadShootBonus", "Head-shot bonus", &RewardLines::head_shots}};
    RewardLines out;
    // Apart enough that a screen with few rows to spare still shows them
    // a row each.
    float y = 130;
    for (const auto& line : kLines) {
        const std::string name = line.name;
        kit::place(kit::text(s, &panel, name + "Label", line.label).game_object(), {-140, y}, {260, 50});
        uw::Text& number = kit::text(s, &panel, name, "0");
        kit::place(number.game_object(), {140, y}, {200, 50});
        out.*line.text = &number;
        y -= 100;
    }
    return out;
}

// A result panel's buttons in a row along its bottom.
void result_buttons(std::initializer_list<uw::Button*> buttons) {
    constexpr float kApart = 300;
    float x = -kApart * 0.5f * static_cast<float>(buttons.size() - 1);
    for (uw::Button* b : buttons) {
        kit::place(b->game_object(), {x, -230}, {240, 70});
        x += kApart;
    }
}

struct Hud {
    uw::Canvas* canvas = nullptr;
    uw::UiRect* crosshair = nullptr;
    uw::Slider* health = nullptr;
};

// One player set-up: the on-foot character with its weapons, the data
// that hands the owned weapons out, and the respawner. Its character is
// what the shared camera and minimap follow when this set-up is in play.
// It carries the pistol and its vehicle's own gun from the start, that one
// in hand, and every other gun once it is bought.
GameObject& player_setup(Scene& s, GameObject& players, int vehicle, const Hud& hud) {
    GameObject& setup = kit::object(s, &players, "Player" + std::to_string(vehicle));
    auto& data = setup.add_component<PlayerData>();
    auto& respawner = setup.add_component<uw::Respawner>();

    GameObject& character = kit::object(s, &setup, "Character", {}, "Player");
    // What the gunmen's sights look for, and all they look for.
    character.set_layer(uw::LayerManager::kPlayerLayer);
    respawner.character = character;
    character.add_component<uw::CharacterController>();
    auto& health = character.add_component<uw::CharacterHealth>();
    health.max_health = kPlayerHealth;
    health.max_shield = kPlayerHealth;
    health.spawn_invincibility_time = 1;
    auto& inventory = character.add_component<uw::Inventory>();
    const std::string pistol = settings::kStartingPistol.item_type;
    inventory.starting_items = {{pistol, 1}, {pistol + "Bullets", 0}};
    const settings::ShopItem* own_gun = settings::vehicle_gun(vehicle);
    if (own_gun) {
        const std::string type = own_gun->gun.item_type;
        inventory.starting_items.push_back({type, 1});
        inventory.starting_items.push_back({type + "Bullets", 0});
        inventory.starting_weapon = type;
    }
    auto& walker = character.add_component<uw::Character>();
    walker.crosshair = hud.crosshair;
    walker.canvas = hud.canvas;
    character.add_component<PlayerLife>().healthBar = hud.health;
    character.add_component<uw::MapItem>().icon = "player";
    kit::looks::figure(character, kit::looks::Figure::Player, kPlayerHeight);
    // Its figure runs while it moves, the gun in hand held ready.
    auto& figure = character.add_component<uw::Animator>();
    figure.add_state("Idle").add_state("Run").add_parameter(uw::Character::kMovingParameter);
    figure.add_transition("Idle", "Run", {{uw::Character::kMovingParameter, true}});
    figure.add_transition("Run", "Idle", {{uw::Character::kMovingParameter, false}});
    walker.figure = figure;

    auto& reload = character.add_component<ReloadGun>();
    reload.guns.push_back(
        weapon(s, character, settings::kStartingPistol.item_type, settings::kStartingPistol));
    // Each gun of the shop, handed out once it is bought, in the shop's order.
    GameObject& pickups = kit::object(s, &setup, "WeaponPickups");
    for (const settings::ShopItem& item : settings::kShopItems) {
        if (!item.is_gun()) continue;
        reload.guns.push_back(weapon(s, character, item.name, item.gun));
        // Carried already: handed out again once bought, it would carry
        // the mission's bullets twice over.
        if (&item == own_gun) continue;
        const std::string type = item.gun.item_type;
        auto& pickup = kit::object(s, &pickups, item.name).add_component<uw::ItemPickup>();
        pickup.items = {{type, 1}, {type + "Bullets", 0}};
        WeaponItemBO bo;
        bo.preferenceKey = item.key;
        bo.Weapon = pickup;
        data.Weapons.push_back(bo);
    }
    return setup;
}

// The camera behind whichever set-up is in play, one for the scene: the
// cars and motorbikes switch it off at the wheel and on again on foot, so
// there must be one, not one per set-up. Over the right shoulder, so that
// the crosshair at the middle of the view rests beside the character rather
// than on its back, and looking level along its heading at shoulder height,
// so that the crosshair's shot carries as far as the weapon does instead of
// meeting the ground a few metres ahead (and stays below the head: a head
// shot is the aid's to give).
GameObject& on_foot_camera(Scene& s, GameObject& players, const City& city) {
    constexpr uw::Vec3 kShoulder{0.75f, 1.5f, -3.2f};  // metres, in the character's heading
    GameObject& camera = kit::object(s, &players, "Camera", kShoulder, uw::Camera::kMainCameraTag);
    camera.add_component<uw::Camera>();
    camera.add_component<uw::AudioListener>();
    auto& follow = camera.add_component<uw::FollowCamera>();
    follow.offset = kShoulder;
    follow.look_offset = {kShoulder.x, kShoulder.y, 0};
    // Beside a wall on the right, or backed against one, it comes in
    // rather than showing the inside of the wall (and shooting from it).
    follow.clearance = 0.2f;
    ride_traffic(s, camera, city);
    return camera;
}

// The panel the friend's zone and the pickups open, its line typed out.
GameObject& reward_message(Scene& s, GameObject& canvas, const kit::Stage& stage) {
    myDialogSystem& panel = kit::message_panel(s, canvas, stage, kRewardMessage, "RewardMessage");
    panel.DialogText->game_object().add_component<TypeWriterEffect>().mystring = kRewardMessage;
    return panel.game_object();
}

// A spawner on each character that brings `car` or `bike` to its side,
// its two buttons on the HUD's on-foot controls (which fade out at the
// wheel and with the rest of the HUD in a cutscene), each set-up's pair
// shown only while that set-up is in play.
void vehicle_spawners(Scene& s, const kit::Stage& stage, GameObject& car, GameObject& bike,
                      PlayerFollowers& followers) {
    if (!kit::require(stage.hud.human_controls, "the vehicle spawners", "the on-foot controls")) return;
    // Just round the buttons: on the screen a panel lies over whatever was
    // made before it where it stands.
    constexpr uw::Vec2 kColumn{200, 160};
    kit::place(*stage.hud.human_controls, {530, -240}, kColumn);
    for (size_t k = 0; k < stage.characters.size(); ++k) {
        GameObject& character = *stage.characters[k];
        auto& spawn = character.add_component<CarAndBikeSpawn>();
        spawn.Car = car;
        spawn.Bike = bike;
        spawn.CarDistance = 6;
        spawn.BikeDistance = 3;
        spawn.Height = 0.5f;
        GameObject& buttons =
            kit::panel(s, stage.hud.human_controls, "SpawnButtons" + std::to_string(k + 1), true, kColumn);
        kit::place(kit::wired_button(s, &buttons, "CarSpawn", "Bring the car", character, "CarAndBikeSpawn",
                                     "CarSpawn")
                       .game_object(),
                   {0, 40}, {180, 64});
        kit::place(kit::wired_button(s, &buttons, "BikeSpawn", "Bring the bike", character, "CarAndBikeSpawn",
                                     "BikeSpawn")
                       .game_object(),
                   {0, -40}, {180, 64});
        followers.shown.emplace_back(&buttons);
    }
}

// The city's cars and motorbikes, the traffic that hands over to "Car",
// and the spawner that brings "Car" or "Bike" to the player.
void wire_vehicles(Scene& s, const kit::Stage& stage, const City& city, PlayerFollowers& followers) {
    GameObject* car = nullptr;
    GameObject* bike = nullptr;
    for (const city::Parking& p : city::parkings()) {
        const std::string name = p.vehicle;
        GameObject* vehicle = s.find_path("Vehicles/" + name);
        if (!vehicle) continue;
        if (name.rfind("Car", 0) == 0) {
            GameObject* rig = s.find_path("Vehicles/" + name + "Camera");
            GameObject* chase = rig ? rig->find_child("Chase") : nullptr;
            if (!kit::require(chase, "car \"" + name + "\"", "its driving camera")) continue;
            kit::wire_car(*vehicle, *rig, *chase, stage);
            if (name == "Car") car = vehicle;
        } else {
            kit::wire_bike(s, *vehicle, stage);
            if (name == "Bike") bike = vehicle;
        }
    }
    kit::link_traffic(city.fleet, kTrafficLinkTag + std::string("Car"));
    if (kit::require(car, "the vehicle spawners", "the car") &&
        kit::require(bike, "the vehicle spawners", "the motorbike")) {
        // The spawner brings them in two metres off the road: without
        // gravity they would hang there, out of the player's reach.
        for (GameObject* brought : {car, bike})
            if (auto* body = brought->get_component<uw::Rigidbody>()) body->use_gravity = true;
        vehicle_spawners(s, stage, *car, *bike, followers);
    }
}

// The mission manager's own field for mission `n`'s failure hint, if it
// has one by name.
uw::Ref<GameObject>* hint_field(LevelManager& m, int n) {
    switch (n) {
        case 3:
            return &m.Level3FailedInfo;
        case 5:
            return &m.Level5FailedInfo;
        case 7:
            return &m.Level7FailedInfo;
        case 10:
            return &m.Level10FailedInfo;
        default:
            return nullptr;
    }
}

// Each mission: its root, its briefing with the Play that closes it, its
// content (its own file), and the mission manager's record of it.
void build_missions(Scene& s, const kit::Stage& stage, GameObject& canvas, GameObject& briefings,
                    LevelManager& m, const City& city, std::span<const missions::Entry> catalogue) {
    GameObject& levels = kit::object(s, nullptr, "Levels");
    for (const missions::Entry& entry : catalogue) {
        const int n = entry.number;
        const std::string number = std::to_string(n);
        GameObject& root = kit::object(s, &levels, "Level" + number, {}, {}, false);
        GameObject& briefing = full_screen_panel(s, &briefings, "Mission" + number);
        uw::Text& title = placed_text(s, briefing, "Title", "Mission " + number, {0, 210}, {1000, 90});
        uw::Text& text = placed_text(s, briefing, "Text", {}, {0, 20}, {1000, 240});
        // Below the hints, which show over the briefing.
        uw::Button& play = labelled_button(s, &briefing, "Close", "Play", {0, -265});
        play.bind(m.game_object(), "LevelManager", "HideInstruction");

        missions::Context c{n,        s,    stage, root, canvas,
                            briefing, play, m,     city, city::district(entry.district)};
        const missions::Setup setup = entry.build(c);
        if (!setup.title.empty()) title.text = setup.title;
        text.text = setup.instruction;
        GameObject& spawn = kit::object(s, &root, "SpawnPoint", setup.spawn.at);
        spawn.transform().set_euler_angles({0, setup.spawn.heading, 0});

        Level_Data level;
        level.Level_Object = root;
        level.Spawn_Point = spawn;
        level.Objective = setup.objectives;
        level.Level_Time = setup.clock_start;
        level.WholeInstruction = briefing;
        level.Instruction = setup.instruction;
        m.Levels.push_back(level);
    }
}

}  // namespace

void build_mission_scene(Scene& s, std::span<const missions::Entry> catalogue) {
    GameObject& controller = kit::object(s, nullptr, "GameController", {}, "GameController");
    auto& m = controller.add_component<LevelManager>();
    controller.add_component<ReviveOpener>().Manager = m;

    GameObject& world = kit::object(s, nullptr, "World");
    kit::object(s, &world, "Layers").add_component<uw::LayerManager>();
    const City city = build_city(s);

    GameObject& zones = kit::object(s, nullptr, "Zones");
    // On the pavement corner at the middle of the city; the mission manager
    // switches it off in mission 1.
    m.ShopTrigger = kit::shop_zone(s, &zones, {5, 0, 5});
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
    // A cutscene fades the HUD and the minimap out; the end of its story
    // brings them back.
    kit::Stage stage;
    stage.header_group = &hud.add_component<uw::ControlGroup>();
    // Along the top of the screen, clear of the crosshair in the middle.
    m.Timer = top_row(kit::text(s, &hud, "Timer", "00:00"), 0);
    m.TotalBucks = top_row(kit::text(s, &hud, "Coins", "$ 0"), 1);
    stage.coins = m.TotalBucks.get();
    m.Headshhot = top_row(kit::text(s, &hud, "AutoHeadShot", "0"), 2);
    m.AutoAim = top_row(kit::text(s, &hud, "AutoAim", "0"), 3);
    m.Reload = top_row(kit::text(s, &hud, "AutoReload", "0"), 4);
    m.helth = kit::slider(s, &hud, "Health", 0, kPlayerHealth, kPlayerHealth);
    kit::place(m.helth->game_object(), {500, 332}, {240, 24});
    uw::Image& crosshair_image = kit::image(s, &hud, "Crosshair", "crosshair");
    GameObject& crosshair = crosshair_image.game_object();
    kit::place(crosshair, kCrosshairRest, {32, 32});
    stage.crosshair = &crosshair_image;
    // The aiming aids hold the crosshair; each one's button sits on the
    // other aid, whose list it clears.
    auto& auto_aim = canvas.add_component<AutoAimScript>();
    auto& auto_head = canvas.add_component<AutoHeadAimScript>();
    auto_aim.Crosshire = crosshair.get_component<uw::UiRect>();
    auto_head.Crosshire = auto_aim.Crosshire;
    // The aids down the left side, under the shop's button, and the weapon
    // change beside them: a touch is a press of the next-weapon control,
    // which the character in play reads, whichever set-up that is.
    const auto weapon_change = [&]() -> uw::Button& {
        uw::Button& b = labelled_button(s, &hud, "Weapon", "Weapon", {-550, -100}, {160, 64});
        b.game_object().add_component<uw::VirtualButton>().button = std::string(uw::Input::kNextWeapon);
        return b.bind(b.game_object(), "VirtualButton", "Tap");
    };
    for (uw::Button* control :
         {&labelled_button(s, &hud, "AutoHeadShotAid", "Head Shot", {-550, 60}, {160, 64})
               .bind(canvas, "AutoAimScript", "AutoHeadshoot"),
          &labelled_button(s, &hud, "AutoAimAid", "Auto Aim", {-550, -20}, {160, 64})
               .bind(canvas, "AutoHeadAimScript", "AutoAim"),
          &weapon_change()})
        stage.play_controls.push_back(&control->game_object());
    GameObject& pause = full_screen_panel(s, &canvas, "Pause");
    labelled_button(s, &hud, "Pause", "Pause", {565, 255}, {120, 56})
        .bind(controller, "LevelManager", "PauseGame")
        .bind(pause, "GameObject", "SetActive", uw::Value(true));

    stage.hud = kit::vehicle_hud(s, hud);
    stage.play_controls.push_back(stage.hud.human_controls);
    GameObject& map_panel = kit::panel(s, &hud, "Minimap", true, {200, 200});
    kit::place(map_panel, {-530, -240}, {200, 200});
    stage.minimap_group = &map_panel.add_component<uw::ControlGroup>();
    stage.map = &map_panel.add_component<uw::Minimap>();
    stage.map->range = 60;

    GameObject& bar = kit::panel(s, &canvas, "Instruction", false, {900, 50});
    kit::place(bar, {0, 250}, {900, 50});
    m.Instruction_Panel = bar;
    m.Instruction_txt = placed_text(s, bar, "Text", {}, {}, {900, 50});

    GameObject& briefings = kit::object(s, &canvas, "WholeInstruction");

    GameObject& hints = kit::panel(s, &canvas, "Hints", false, {600, 90});
    kit::place(hints, {0, -180}, {600, 90});
    GameObject& bubble = kit::panel(s, &hints, "Bubble", false, {600, 90});
    auto& rolling = hints.add_component<HelpingInstructions>();
    rolling.instructions = kHints;
    rolling.instructionText = placed_text(s, bubble, "Text", {}, {}, {560, 48});
    m.HelpingIns = hints;

    // Results: the reward lines count up on the panel the mission ends on,
    // the last mission's own or the others'.
    GameObject& complete = result_panel(s, canvas, "LevelComplete", "Mission Complete");
    const RewardLines lines = reward_lines(s, complete);
    m.HealthBonus = lines.health;
    m.TimeBonus = lines.time;
    m.HeadShootBonus = lines.head_shots;
    result_buttons(
        {&labelled_button(s, &complete, "Next", "Next Mission").bind(controller, "LevelManager", "NextLevel"),
         &labelled_button(s, &complete, "Retry", "Replay").bind(controller, "LevelManager", "RetryLevel"),
         &labelled_button(s, &complete, "MainMenu", "Main Menu")
              .bind(controller, "LevelManager", "MainMenu")});
    m.LevelComplete = complete;

    GameObject& final_complete = result_panel(s, canvas, "FinalComplete", "The City Is Yours");
    const RewardLines final_lines = reward_lines(s, final_complete);
    m.FinalHealthBonus = final_lines.health;
    m.FinalTimeBonus = final_lines.time;
    m.FinalHeadShootBonus = final_lines.head_shots;
    result_buttons({&labelled_button(s, &final_complete, "Next", "Continue")
                         .bind(controller, "LevelManager", "NextLevel"),
                    &labelled_button(s, &final_complete, "MainMenu", "Main Menu")
                         .bind(controller, "LevelManager", "MainMenu")});
    m.FinalComplete = final_complete;

    GameObject& failed = full_screen_panel(s, &canvas, "LevelFailed");
    placed_text(s, failed, "Title", "Mission Failed", {0, 200}, {900, 90});
    // Between the HUD's buttons down either side and above the vehicle
    // buttons at the bottom right, which show dimmed under it.
    labelled_button(s, &failed, "Retry", "Retry", {-345, -100}, {210, 76})
        .bind(controller, "LevelManager", "RetryLevel");
    labelled_button(s, &failed, "MainMenu", "Main Menu", {-115, -100}, {210, 76})
        .bind(controller, "LevelManager", "MainMenu");
    labelled_button(s, &failed, "Store", "Shop", {115, -100}, {210, 76})
        .bind(controller, "LevelManager", "Store");
    labelled_button(s, &failed, "Info", "Why?", {345, -100}, {210, 76})
        .bind(controller, "LevelManager", "FailedInformation");
    m.LevelFailed = failed;
    // The hints "Why?" opens, one panel for each mission that has one; the
    // mission manager knows missions 3, 5, 7 and 10's by name, any other's
    // through its record.
    std::vector<std::pair<int, GameObject*>> hint_panels;
    for (const missions::Entry& entry : catalogue) {
        if (!entry.failure_hint) continue;
        GameObject& p = kit::panel(s, &failed, "Info" + std::to_string(entry.number), false);
        // Between the panel's title and its buttons.
        kit::place(p, {0, 46}, {820, 210});
        placed_text(s, p, "Text", entry.failure_hint, {0, 30}, {760, 110});
        kit::place(kit::toggle_button(s, &p, "Close", p, false).game_object(), {0, -60}, {200, 64});
        hint_panels.emplace_back(entry.number, &p);
        if (uw::Ref<GameObject>* named = hint_field(m, entry.number)) *named = p;
    }

    GameObject& revive = full_screen_panel(s, &canvas, "Revive");
    revive.add_component<ReviveOffer>().Manager = m;
    placed_text(s, revive, "Title", "Revive?", {0, 200}, {900, 90});
    m.totalrevive = placed_text(s, revive, "Potions", "0", {0, 100}, {500, 50});
    labelled_button(s, &revive, "UsePotion", "Use a Potion", {-300, -80})
        .bind(controller, "LevelManager", "retriveup");
    labelled_button(s, &revive, "WatchVideo", "Watch a Video", {0, -80})
        .bind(revive, "ReviveOffer", "WatchVideo");
    labelled_button(s, &revive, "GiveUp", "Give Up", {300, -80})
        .bind(controller, "LevelManager", "LevelFailedMethod");
    m.retrive = revive;

    // The pause panel was made above, for the HUD's pause control.
    placed_text(s, pause, "Title", "Paused", {0, 180}, {600, 90});
    labelled_button(s, &pause, "Resume", "Resume", {0, 60}, {320, 76})
        .bind(pause, "GameObject", "SetActive", uw::Value(false))
        .bind(controller, "LevelManager", "ResumeGame");
    labelled_button(s, &pause, "Retry", "Restart", {0, -40}, {320, 76})
        .bind(controller, "LevelManager", "RetryLevel");
    labelled_button(s, &pause, "MainMenu", "Main Menu", {0, -140}, {320, 76})
        .bind(controller, "LevelManager", "MainMenu");

    // The coin shop opens here from the shop zone. Buying the AutoMag II
    // shows an objective on the HUD. It stays up in every later mission,
    // whatever gun is in hand then, so it names none.
    GameObject& shop_objective =
        kit::text(s, &hud, "ShopObjective", "New objective: put the guns you bought to work on the gunmen.",
                  false)
            .game_object();
    kit::place(shop_objective, {0, 200}, {900, 40});
    CoinShopOptions shop_options;
    shop_options.objective = &shop_objective;
    shop_options.menu_button = true;
    GameObject& shop_panel = kit::panel(s, &canvas, "ShopPanel", false, kFullScreen);
    build_coin_shop(s, shop_panel, shop_options);
    stage.hud.shop_button = &kit::shop_button(s, hud, shop_panel);

    GameObject& loading = full_screen_panel(s, &canvas, "Loading");
    placed_text(s, loading, "Text", "Loading...", {0, 40}, {600, 60});
    m.FillBar = kit::image(s, &loading, "Bar", "LoadingBar");
    kit::place(m.FillBar->game_object(), {0, -60}, {800, 24});
    m.LoadingScreen = loading;
    build_city_interface(s, canvas, hud);

    GameObject& audio = kit::object(s, nullptr, "Audio");
    m.LevelCompleteSFX = sound(s, &audio, "LevelComplete", false, true).game_object();
    m.LevelFailedSFX = sound(s, &audio, "LevelFailed", false, true).game_object();
    m.coinsaudio = sound(s, &audio, "Coins", true, false);
    stage.sounds = kit::mission_sounds(s, audio);

    // ---- the players, one set-up per vehicle, and what follows the one
    // in play
    Hud h{&canvas_rect, crosshair.get_component<uw::UiRect>(), m.helth.get()};
    GameObject& players = kit::object(s, nullptr, "Players");
    for (int v = 1; v <= kVehicles; ++v) {
        GameObject& setup = player_setup(s, players, v, h);
        m.Players.push_back(setup);
        stage.characters.push_back(setup.find_child("Character"));
    }
    GameObject& camera = on_foot_camera(s, players, city);
    stage.player_camera = &camera;
    stage.traffic_spawner = camera.find_child("TrafficSpawner");
    auto& followers = players.add_component<PlayerFollowers>();
    followers.characters = {stage.characters.begin(), stage.characters.end()};
    followers.camera = camera.get_component<uw::FollowCamera>();
    followers.map = stage.map;

    // ---- the vehicles and the story panels, wired to the players
    GameObject& vehicles = *s.find_path("Vehicles");
    stage.bike_camera = &kit::motorbike_camera(s, &vehicles);
    stage.message_panel = &reward_message(s, canvas, stage);
    kit::wire_players(stage);
    wire_vehicles(s, stage, city, followers);

    build_missions(s, stage, canvas, briefings, m, city, catalogue);
    for (const auto& [number, panel] : hint_panels)
        m.Levels[static_cast<size_t>(number - 1)].FailedInfo = *panel;
    m.LastLevel = catalogue.back().number;
}

void register_mission_scene(uw::Engine& engine, std::span<const missions::Entry> catalogue) {
    engine.scenes().add(scene_index::kMission, "Mission",
                        [catalogue](Scene& s) { build_mission_scene(s, catalogue); });
    kit::looks::define_effects(engine.service<uw::LookLibrary>());
    // The city's streets, gates and yards are metres wide: cells of three
    // quarters of a metre bake its navigation mesh in a tenth of the time
    // and a fifth of the memory of the finest, and keep paths that far
    // from every wall, clear of a walker's shoulders.
    auto& navigation = engine.service<uw::Navigation>();
    navigation.settings.cell_size = 0.75f;
    // The city's bake is most of a first mission load: kept on disk, it is
    // paid once on a machine, not at every start.
    if (const auto dir = uw::navcache::default_dir()) navigation.set_cache_dir(*dir);
    // Scripts name these before a mission has run.
    LevelManager::static_type();
    HelpingInstructions::static_type();
}

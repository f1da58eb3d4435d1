#include "content/kit/KitScene.h"

#include <cmath>
#include <memory>

#include "combat/AutoAimScript.h"
#include "combat/AutoHeadAimScript.h"
#include "combat/CombatRules.h"
#include "content/CoinShop.h"
#include "content/SceneKit.h"
#include "content/kit/Story.h"
#include "content/kit/Vehicles.h"
#include "content/kit/Zones.h"
#include "mission/PlayerLife.h"
#include "platform/audio/AudioListener.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/FollowCamera.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/LayerManager.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/packages/traffic/TrafficSpawner.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/view/Camera.h"
#include "profile/Preferences.h"
#include "profile/ProfileRules.h"
#include "profile/TestHooks.h"
#include "story/myDialogSystem.h"
#include "vehicles/BikeCameraRules.h"

namespace kit_test {

using uw::GameObject;
using uw::Scene;
using uw::Vec3;

namespace {

// Clears what is held in statics rather than in the engine. Without it a mission result, grade or
// skipped dialog from one test would carry over into the next in the same process.
void reset_game() {
    forget_profile_singletons_for_tests();
    LevelManager::Instance.reset();
    LevelManager::gameGrades = 0;
    myDialogSystem::isSkipDone = false;
}

// The final false makes the object start switched off, as the manager's panels and mission
// contents must until they are called for.
GameObject& hidden(Scene& s, GameObject& parent, const std::string& name) {
    return kit::object(s, &parent, name, {}, {}, false);
}

// The character of one player set-up, with a pistol that needs no bullets.
GameObject& character(Scene& s, GameObject& setup, uw::UiRect& crosshair, uw::Canvas& canvas,
                      uw::Slider& health_bar) {
    GameObject& c = kit::object(s, &setup, "Character", {}, "Player");
    c.set_layer(uw::LayerManager::kPlayerLayer);
    c.add_component<uw::CharacterController>();
    auto& health = c.add_component<uw::CharacterHealth>();
    health.max_health = 100;
    auto& inventory = c.add_component<uw::Inventory>();
    inventory.starting_items = {{"Pistol", 1}};
    auto& walker = c.add_component<uw::Character>();
    walker.crosshair = crosshair;
    walker.canvas = canvas;
    c.add_component<PlayerLife>().healthBar = health_bar;
    c.add_component<uw::MapItem>().icon = "player";
    auto& gun = kit::object(s, &c, "Pistol", {0.3f, 1.4f, 0.4f}).add_component<uw::ShootableWeapon>();
    gun.item_type = "Pistol";
    gun.clip_size = -1;
    gun.hitscan_damage = 20;
    gun.fire_rate = 4;
    return c;
}

}  // namespace

// The store is installed in the initializer, before the body installs the rules, and kept as a
// reference to the engine's own. Being in memory, it starts empty for each test and leaves nothing
// on disk.
KitScene::KitScene() : store(engine.install<uw::SettingsStore>(std::make_unique<uw::MemoryStore>())) {
    reset_game();
    install_profile_rules(engine);
    install_vehicle_rules(engine);
    install_combat_rules(engine);
    engine.set_frame_time(kFrame);
    // Scenes 0 to 4 are registered with nothing in them, so that game code asking for one of these
    // indexes finds a scene to load.
    for (int i = 0; i <= 4; ++i) engine.scenes().add(i, "Empty", [](Scene&) {});
}

KitScene::~KitScene() {
    // The mission scene is replaced before the reset, so that anything its objects write to the
    // singletons on their way out is cleared as well.
    engine.run_scene(std::make_unique<Scene>(0, "Empty"));
    reset_game();
}

void KitScene::build(const std::function<void(Where&)>& pieces, int32_t mission, int32_t objectives,
                     Vec3 player_at) {
    // Chosen before the scene runs, because the manager reads them as it starts. Missions count
    // from 1 to 10; the number is later used, less one, as an unchecked index into Levels.
    GameManager::Instance().CurrentLevel = mission;
    Preferences::Instance().set_CurrentPlayer(1);
    // Drops the handles of an earlier build; the characters are appended below and would otherwise
    // pile up.
    stage = {};
    run(
        [&](Scene& s) {
            GameObject& world = kit::object(s, nullptr, "World");
            GameObject& ground = kit::object(s, &world, "Ground", {0, -0.5f, 0});
            // One metre high and centred at y -0.5, so its top is at y 0, where the characters
            // stand; it reaches 100 m each way.
            ground.add_component<uw::BoxCollider>().size = {200, 1, 200};
            ground.add_component<uw::NavMeshSource>();
            kit::object(s, &world, "Layers").add_component<uw::LayerManager>();

            // ---- the HUD
            GameObject& canvas = kit::object(s, nullptr, "Canvas");
            auto& canvas_rect = canvas.add_component<uw::Canvas>();
            auto& aim = canvas.add_component<AutoAimScript>();
            auto& head_aim = canvas.add_component<AutoHeadAimScript>();
            GameObject& hud = kit::panel(s, &canvas, "HUD", true, {1280, 720});
            uw::Image& crosshair = kit::image(s, &hud, "Crosshair", "crosshair");
            // One rect serves both aiming aids and all three characters, so moving the crosshair
            // in one place moves it for the others too.
            auto& mark = *crosshair.game_object().get_component<uw::UiRect>();
            mark.size = {32, 32};
            mark.anchored_position = kCrosshairRest;
            aim.Crosshire = mark;
            head_aim.Crosshire = mark;
            stage.crosshair = &crosshair;
            stage.coins = &kit::text(s, &hud, "Coins", "$ 0");
            stage.coins->game_object().get_component<uw::UiRect>()->anchored_position = {-540, 320};
            // The range of 0 to 100 matches the characters' max_health. The same slider goes to
            // each PlayerLife and to the manager.
            uw::Slider& health_bar = kit::slider(s, &hud, "Health", 0, 100, 100);
            health_bar.game_object().get_component<uw::UiRect>()->anchored_position = {-300, 320};
            stage.header_group = &kit::panel(s, &hud, "Header").add_component<uw::ControlGroup>();
            stage.controls_group = &kit::panel(s, &hud, "Touch").add_component<uw::ControlGroup>();
            GameObject& map_panel = kit::panel(s, &hud, "Minimap");
            stage.minimap_group = &map_panel.add_component<uw::ControlGroup>();
            stage.map = &map_panel.add_component<uw::Minimap>();
            stage.hud = kit::vehicle_hud(s, hud);
            // The panel is made first because the shop button below takes it as the thing to open.
            GameObject& shop = kit::panel(s, &canvas, "ShopPanel", false);
            build_coin_shop(s, shop);
            stage.hud.shop_button = &kit::shop_button(s, hud, shop);
            GameObject& cover = kit::panel(s, &canvas, "Fade", true, {1280, 720});
            auto& cover_group = cover.add_component<uw::ControlGroup>();
            // Starts fully transparent: the cover fills the whole 1280 by 720 HUD and would
            // otherwise hide it.
            cover_group.set_alpha(0);
            cover.add_component<uw::ScreenFade>().cover = cover_group;
            stage.sounds = kit::mission_sounds(s, kit::object(s, nullptr, "Audio"));

            // ---- the mission manager and its missions
            GameObject& controller = kit::object(s, nullptr, "GameController", {}, "GameController");
            manager = &controller.add_component<LevelManager>();
            LevelManager& m = *manager;
            GameObject& levels = kit::object(s, nullptr, "Levels");
            // Names count from 1 but the vector from 0, so mission 3 is the object Levels/Level3
            // and the entry Levels[2]. Each mission gets the same number of objectives.
            for (int i = 1; i <= 10; ++i) {
                const std::string n = std::to_string(i);
                Level_Data level;
                level.Level_Object = hidden(s, levels, "Level" + n);
                level.Spawn_Point = kit::object(s, &controller, "Spawn" + n);
                level.Objective = objectives;
                level.WholeInstruction = hidden(s, controller, "Briefing" + n);
                m.Levels.push_back(level);
            }
            m.Instruction_Panel = hidden(s, controller, "Instruction");
            m.Instruction_txt = kit::text(s, &controller, "InstructionText");
            m.LoadingScreen = hidden(s, controller, "Loading");
            m.HelpingIns = hidden(s, controller, "Hints");
            m.LevelComplete = hidden(s, controller, "LevelComplete");
            m.FinalComplete = hidden(s, controller, "FinalComplete");
            m.LevelFailed = hidden(s, controller, "LevelFailed");
            m.LevelCompleteSFX = hidden(s, controller, "LevelCompleteSFX");
            m.LevelFailedSFX = hidden(s, controller, "LevelFailedSFX");
            m.HealthBonus = kit::text(s, &controller, "HealthBonus");
            m.TimeBonus = kit::text(s, &controller, "TimeBonus");
            m.HeadShootBonus = kit::text(s, &controller, "HeadShootBonus");
            // The manager writes to the coin text and health bar of the HUD, so the HUD has to be
            // built before this point.
            m.TotalBucks = stage.coins;
            m.helth = health_bar;

            // ---- the players, and the camera behind the first, level at
            // chest height so that the crosshair's shot carries
            GameObject& players = kit::object(s, nullptr, "Players");
            for (int v = 1; v <= 3; ++v) {
                GameObject& setup = kit::object(s, &players, "Player" + std::to_string(v));
                m.Players.push_back(setup);
                stage.characters.push_back(&character(s, setup, mark, canvas_rect, health_bar));
            }
            // The first set-up, matching the CurrentPlayer of 1 set above; the helpers below move
            // this character only.
            player = stage.characters[0];
            player_health = player->get_component<uw::CharacterHealth>();
            GameObject& camera =
                kit::object(s, nullptr, "PlayerCamera", {0, 1.5f, -4.5f}, uw::Camera::kMainCameraTag);
            camera.add_component<uw::Camera>();
            camera.add_component<uw::AudioListener>();
            auto& follow = camera.add_component<uw::FollowCamera>();
            follow.target = player;
            follow.offset = {0, 1.5f, -4.5f};
            follow.look_offset = {0, 1.5f, 0};
            stage.player_camera = &camera;
            GameObject& traffic = kit::object(s, &camera, "TrafficSpawner");
            // A count of 0 keeps the spawner in place for code that expects one, without traffic
            // cars getting in the way of a test.
            traffic.add_component<uw::TrafficSpawner>().count = 0;
            stage.traffic_spawner = &traffic;
            stage.map->target = player;
            stage.bike_camera = &kit::motorbike_camera(s, nullptr);

            kit::DialogOptions story;
            story.name = kit::kPausingDialog;
            // The lists are picked by index: the boss zone in the story test shows the second one,
            // line by line, and not "Story zero."
            story.stories = {{"Story zero."}, {"The boss is waiting.", "Bring the bag."}, {"Gangsters."}};
            stage.story_panel = &kit::dialog_panel(s, canvas, stage, story).game_object();
            stage.message_panel = &kit::message_panel(s, canvas, stage, "Well done.").game_object();
            // Wiring reads the handles in stage, so it comes after the characters, cameras, HUD
            // and panels have been stored there.
            kit::wire_players(stage);
            m.ShopTrigger = kit::shop_zone(s, &world, {-30, 0, -30});

            // The test's mission pieces go under the played mission's Level_Object, which starts
            // switched off and comes on with the mission; pieces under world are on from the
            // start.
            Where where{s, stage, world, *m.Levels[static_cast<size_t>(mission - 1)].Level_Object};
            if (pieces) pieces(where);
        },
        4);
    // Placed at the spawn point and the loading cover lifted; the briefing
    // closed as a player would.
    seconds(0.7);
    manager->HideInstruction();
    // Set only after the manager has put the player at the spawn point, which would otherwise
    // override it. The empty rotation faces north, along +z.
    player->transform().set_position(player_at);
    player->transform().set_rotation({});
    seconds(0.1);
}

// Press and release happen with no frame between them, and no frame is run here; the caller has to
// step the engine before the tap can take effect.
void KitScene::tap(std::string_view button) {
    input().press(button);
    input().release(button);
}

// Presses the button directly, without a pointer. click() returns an empty string on success and
// otherwise what went wrong. A failed ASSERT here leaves only this helper, so the calling test
// carries on.
void KitScene::click(const std::string& path) {
    GameObject* o = engine.active_scene()->find_path(path);
    ASSERT_NE(o, nullptr) << path;
    uw::Button* b = o->get_component<uw::Button>();
    ASSERT_NE(b, nullptr) << path;
    EXPECT_EQ(b->click(), "") << path;
}

// The axes keep their values until set again, so whoever pushes the stick must also centre it.
void KitScene::stick(float right, float forward) {
    input().set_axis(uw::Input::kHorizontal, right);
    input().set_axis(uw::Input::kVertical, forward);
}

// The stick that walks the player along `direction` in the world: the
// character reads it relative to where its camera looks.
namespace {
// Flattens the direction and the camera's forward to the ground, then measures the one along the
// other. With the camera looking east, (1, 0, 0), right is (0, 0, -1); walking north, (0, 0, 1),
// at strength 1 then gives the stick {-1, 0}, fully left.
uw::Vec2 stick_for(const uw::Character& walker, Vec3 direction, float strength) {
    direction.y = 0;
    // A direction with no horizontal length cannot be normalized, so the stick stays centred.
    if (direction.sqr_length() < 1e-8f) return {};
    direction = direction.normalized() * strength;
    const uw::Camera* cam = walker.view();
    Vec3 forward = cam ? cam->transform().forward() : walker.transform().forward();
    forward.y = 0;
    // A camera looking straight up or down has no forward on the ground; north stands in for it.
    forward = forward.sqr_length() < 1e-8f ? Vec3::forward() : forward.normalized();
    const Vec3 right = uw::cross(Vec3::up(), forward);
    return {uw::dot(direction, right), uw::dot(direction, forward)};
}
}  // namespace

// Aims afresh each frame at the target in a straight line, with no way round obstacles. Distance
// is measured on the ground, ignoring height. The limit is real time, so a walk held up by a
// paused game still ends, with false.
bool KitScene::walk_to(Vec3 to, float near, double limit) {
    const auto* walker = player->get_component<uw::Character>();
    const double end = engine.real_time() + limit;
    bool arrived = false;
    while (engine.real_time() < end) {
        Vec3 d = to - player->transform().position();
        d.y = 0;
        if (d.length() <= near) {
            arrived = true;
            break;
        }
        const uw::Vec2 push = stick_for(*walker, d, 1);
        stick(push.x, push.y);
        engine.step();
    }
    // Centred whether or not it arrived, and one more frame is run so that the character reads it
    // and stops pushing.
    stick(0, 0);
    engine.step();
    return arrived;
}

// Tries for at most 200 frames, which is 4 s at 0.02 s each, and then gives up without reporting
// it. The direction is worked out anew each frame because the player creeps forward while turning.
void KitScene::turn_to(Vec3 point) {
    const auto* walker = player->get_component<uw::Character>();
    for (int i = 0; i < 200; ++i) {
        Vec3 to = point - player->transform().position();
        to.y = 0;
        Vec3 ahead = player->transform().forward();
        ahead.y = 0;
        // A cosine of 0.9999 is an angle of about 0.8 degrees, or some 14 cm off at ten metres.
        if (uw::dot(to.normalized(), ahead.normalized()) > 0.9999f) break;
        // A light push: it turns as fast as a full one while barely moving.
        const uw::Vec2 push = stick_for(*walker, to, 0.05f);
        stick(push.x, push.y);
        engine.step();
    }
    stick(0, 0);
    engine.step();
}

bool KitScene::until(const std::function<bool()>& done, double limit) {
    const double end = engine.real_time() + limit;
    // The condition is tested before the first step, so one that already holds costs no frame, and
    // it is tested again after the last step before giving up.
    while (!done()) {
        if (engine.real_time() > end) return false;
        engine.step();
    }
    return true;
}

// Gathers every error still in the engine's log, not only those since the last call, so a check at
// the end of a test covers the build as well.
std::vector<std::string> KitScene::errors() const {
    std::vector<std::string> out;
    for (const auto& l : engine.log().lines())
        if (l.level == uw::LogLevel::Error) out.push_back(l.text);
    return out;
}

}  // namespace kit_test

#include "content/vehicles/VehicleScene.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "content/kit/Stage.h"
#include "content/kit/Vehicles.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/VirtualButton.h"
#include "platform/packages/car/CarCamera.h"
#include "platform/packages/car/CarCameraConfig.h"
#include "platform/packages/car/CarCameraManager.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/car/CarDashboard.h"
#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/packages/motorbike/MotorbikeCamera.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/FollowCamera.h"
#include "platform/packages/traffic/TrafficSpawner.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/ControlGroup.h"
#include "platform/view/Camera.h"
#include "profile/TestHooks.h"
#include "vehicles/BikeCameraRules.h"

namespace vehicles_test {

using uw::GameObject;
using uw::Scene;
using uw::Vec3;

UW_DESCRIBE(LevelChecks, LevelManager) {
    d.field("checks", &LevelChecks::checks).op("LevelCheck", &LevelChecks::Count);
}
UW_DESCRIBE(Witness, uw::Component) {}

namespace {

std::string one_decimal(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", std::fabs(t) < 0.05 ? 0.0 : t);
    return buf;
}

}  // namespace

VehicleScene::VehicleScene() : store(engine.install<uw::SettingsStore>(std::make_unique<uw::MemoryStore>())) {
    fresh_game();
    install_vehicle_rules(engine);
    // A frame of an exact binary length: waits end on the frame they are
    // due, whatever their sum.
    engine.set_frame_time(1.0 / 128);
}

VehicleScene::~VehicleScene() {
    // The street ends here, while the journal and the fields its witnesses
    // read are still there.
    closing_ = true;
    engine.run_scene(std::make_unique<Scene>(0, "Empty"));
    forget_profile_singletons_for_tests();
}

void VehicleScene::note(const std::string& what) {
    if (closing_) return;
    const std::string f = facts();
    journal.push_back(one_decimal(since_mark()) + " " + what + (f.empty() ? "" : " | " + f));
}

void VehicleScene::build(Vec3 player_at, const std::function<void(Scene&)>& more) {
    auto scene = std::make_unique<Scene>(4, "Street");
    Scene& s = *scene;
    auto witness = [&](GameObject& o) -> GameObject& {
        o.add_component<Witness>().note = [this](const std::string& w) { note(w); };
        return o;
    };
    auto object = [&](const std::string& name, GameObject* parent = nullptr) -> GameObject& {
        return witness(s.create_object(name, parent));
    };

    GameObject& ground = s.create_object("Ground");
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<uw::BoxCollider>().size = {400, 1, 400};
    GameObject& controller = s.create_object("GameController");
    controller.set_tag("GameController");
    checks = &controller.add_component<LevelChecks>();

    // The HUD.
    GameObject& canvas = s.create_object("Canvas");
    crosshair = &s.create_object("Crosshair", &canvas).add_component<uw::Image>();
    car_door = &object("CarDoor", &canvas);
    car_door->add_component<uw::VirtualButton>().button = "Enter";
    bike_door = &object("BikeEnter", &canvas);
    bike_door->add_component<uw::VirtualButton>().button = "BEnter";
    shop_button = &object("ShopButton", &canvas);
    shop_button->set_active(false);
    human_controls = &object("HumanControls", &canvas);
    human_group = &human_controls->add_component<uw::ControlGroup>();
    controls = &object("Controls", &canvas);
    driving_controls = &object("VehcileControls", &canvas);
    dashboard = &object("Dashboard", &canvas);
    dashboard->add_component<uw::CarDashboard>();
    marker = &object("Marker", &canvas);
    dialog = &object("Dialog", &canvas);
    dialog->set_active(false);
    coins = &s.create_object("Coins", &canvas).add_component<uw::Text>();
    GameObject& cover = s.create_object("Fade", &canvas);
    auto& cover_group = cover.add_component<uw::ControlGroup>();
    cover_group.set_alpha(0);
    fade = &cover.add_component<uw::ScreenFade>();
    fade->cover = cover_group;
    map = &s.create_object("Minimap", &canvas).add_component<uw::Minimap>();

    GameObject& sounds = s.create_object("Sounds");
    engine_sound = &object("Engine", &sounds);
    engine_sound->add_component<uw::AudioSource>().play_on_awake = true;
    engine_sound->set_active(false);
    steps_sound = &object("Steps", &sounds);
    steps_sound->add_component<uw::AudioSource>().play_on_awake = true;
    walk_music = &object("WalkMusic", &sounds);
    fire_music = &object("FireMusic", &sounds);
    fire_music->set_active(false);

    // The player on foot, its camera, and the traffic riding that camera.
    GameObject& players = s.create_object("Players");
    setup = &s.create_object("Player1", &players);
    player = &object("Character", setup);
    player->set_tag("Player");
    player->transform().set_position(player_at);
    player->add_component<uw::CharacterController>();
    player->add_component<uw::Character>();
    player->add_component<uw::MapItem>().icon = "player";
    player_camera = &object("Camera", setup);
    player_camera->set_tag(uw::Camera::kMainCameraTag);
    player_camera->add_component<uw::Camera>();
    player_camera->add_component<uw::AudioListener>();
    player_camera->add_component<uw::FollowCamera>().target = player;
    traffic = &s.create_object("Traffic", player_camera);
    traffic->add_component<uw::TrafficSpawner>().count = 0;
    map->target = player;

    // Wired by the kit, as the mission scene's player set-ups and vehicles
    // are.
    kit::Stage stage;
    stage.characters = {player};
    stage.player_camera = player_camera;
    stage.traffic_spawner = traffic;
    stage.map = map;
    stage.crosshair = crosshair;
    stage.coins = coins;
    stage.hud = {car_door,       bike_door, driving_controls, driving_controls,
                 human_controls, controls,  shop_button};
    stage.sounds = {engine_sound, steps_sound, walk_music, fire_music};
    stage.message_panel = dialog;
    kit::wire_players(stage);
    enter = stage.enters.front();

    // The drivable car, with a tag of its own on a child for traffic cars
    // to find it by.
    const kit::Car c = kit::parked_car(s, nullptr, {.where = {{0, 0, 10}, 0}, .link_tag = "DrivableCar"});
    car = c.root;
    car_controller = c.controller;
    car_config = car->get_component<uw::CarCameraConfig>();
    car_icon = car->get_component<uw::MapItem>();
    driving_camera = &witness(*c.camera_rig);
    chase_camera = c.chase;
    chase = chase_camera->get_component<uw::CarCamera>();
    // Following nothing until a drive begins: getting in gives it the car.
    chase->car = {};
    views = chase_camera->get_component<uw::CarCameraManager>();
    views->current_view = 2;
    car_exit = &kit::wire_car(*car, *driving_camera, *chase_camera, stage, marker);

    // Three motorbikes and the one camera they share.
    bike_camera = &kit::motorbike_camera(s, nullptr);
    bike_view = bike_camera->get_component<uw::MotorbikeCamera>();
    witness(*bike_camera);  // after the camera, so it sees the target chosen
    stage.bike_camera = bike_camera;
    const char* names[] = {"Bike", "Bike2", "Bike3"};
    for (int i = 0; i < 3; ++i) {
        Bike& b = bikes[i];
        const kit::Bike parked =
            kit::parked_bike(s, nullptr, {.name = names[i], .where = {{10.0f + 4.0f * i, 0, 0}, 0}});
        b.object = parked.root;
        b.controller = parked.controller;
        b.rider = &object("Rider1", b.object);
        b.rider->set_active(false);
        b.exit = &kit::wire_bike(s, *b.object, stage);
    }

    if (more) more(s);
    engine.run_scene(std::move(scene));
    // Started, and the dashboard put away after the first physics step.
    seconds(0.1);
    mark();
}

GameObject& VehicleScene::zone(Scene& s, const std::string& name, const std::string& tag, Vec3 at) {
    GameObject& o = s.create_object(name);
    o.set_tag(tag);
    o.transform().set_position(at);
    auto& box = o.add_component<uw::BoxCollider>();
    box.is_trigger = true;
    box.size = {2, 2, 2};
    box.center = {0, 1, 0};
    return o;
}

void VehicleScene::fresh_game() {
    forget_profile_singletons_for_tests();
    LevelManager::gameGrades = 0;
}

void VehicleScene::tap(std::string_view button) {
    input().press(button);
    input().release(button);
}

void VehicleScene::seconds(double s) { engine.run_for(s); }

bool VehicleScene::until(const std::function<bool()>& done, double limit) {
    const double end = engine.time() + limit;
    while (!done()) {
        if (engine.time() > end) return false;
        engine.step();
    }
    return true;
}

void VehicleScene::mark() {
    journal.clear();
    mark_ = engine.time();
}

std::string VehicleScene::facts() const {
    std::vector<std::string> f;
    if (fade) {
        const float o = fade->opacity();
        if (o >= 1)
            f.push_back("covered");
        else if (o > 0)
            f.push_back("fading");
    }
    const GameManager& g = GameManager::Instance();
    if (g.car) f.push_back("car");
    if (g.bike) f.push_back("bike");
    if (chase && chase->car == car) f.push_back("chase");
    if (views && views->current_view == 0) f.push_back("first-view");
    if (map && map->target && map->target != player) f.push_back("map:" + map->target->name());
    if (car_icon && !car_icon->shown) f.push_back("car-icon-off");
    for (const Bike& b : bikes)
        if (auto* icon = b.object ? b.object->get_component<uw::MapItem>() : nullptr; icon && !icon->shown)
            f.push_back(b.object->name() + "-icon-off");
    if (player && player->parent() != setup)
        f.push_back("seated:" + (player->parent() ? player->parent()->name() : std::string("root")));
    if (chase_camera) {
        if (chase_camera->get_component<uw::Camera>()->enabled()) f.push_back("car-camera");
        if (car_config && car_config->enabled()) f.push_back("config");
        if (car_controller && car_controller->player_control()) f.push_back("driver");
        if (car_controller && (car_controller->engine_starting() || car_controller->engine_running()))
            f.push_back("engine");
        if (chase_camera->get_component<uw::AudioListener>()->enabled()) f.push_back("car-ears");
    }
    if (traffic && traffic->parent() != player_camera) f.push_back("traffic:" + traffic->parent()->name());
    if (human_group && human_group->alpha() == 0 && !human_group->interactable) f.push_back("hud-faded");
    for (const Bike& b : bikes)
        if (b.controller && b.controller->enabled()) f.push_back("bars:" + b.object->name());
    if (bike_camera) {
        if (bike_camera->get_component<uw::AudioListener>()->enabled()) f.push_back("bike-ears");
        if (bike_camera->active_self() && bike_view->first_target)
            f.push_back("follows:" + bike_view->first_target->name());
    }
    std::string out;
    for (const std::string& x : f) out += (out.empty() ? "" : " ") + x;
    return out;
}

}  // namespace vehicles_test

#include "content/VehicleStreet.h"

#include <string>

#include "content/SceneKit.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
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
#include "platform/packages/onfoot/LayerManager.h"
#include "platform/packages/traffic/TrafficSpawner.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlGroup.h"
#include "platform/view/Camera.h"
#include "vehicles/BikeExit.h"
#include "vehicles/VehicleEnter.h"
#include "vehicles/VehicleExit.h"

namespace {

using uw::GameObject;
using uw::Scene;
using uw::Vec3;

// An on-screen button feeding the virtual button of that name.
GameObject& touch_button(Scene& s, GameObject* parent, const std::string& name, const std::string& button,
                         bool active = true) {
    uw::Button& b = kit::button(s, parent, name, active);
    auto& feed = b.game_object().add_component<uw::VirtualButton>();
    feed.button = button;
    b.bind(b.game_object(), "VirtualButton", "Tap");
    return b.game_object();
}

GameObject& sound(Scene& s, GameObject* parent, const std::string& name, bool on) {
    GameObject& o = kit::object(s, parent, name, {}, {}, on);
    auto& source = o.add_component<uw::AudioSource>();
    source.clip = name;
    source.loop = true;
    source.play_on_awake = true;
    return o;
}

// A vehicle's object: its body, the trigger the player walks into, and its
// solid shell on a child.
GameObject& vehicle(Scene& s, const std::string& name, Vec3 at, Vec3 size, const std::string& icon) {
    GameObject& o = kit::object(s, nullptr, name, at, "Vehicle");
    o.set_layer(uw::LayerManager::kPlayerLayer);
    o.add_component<uw::Rigidbody>().mass = 1000;
    auto& reach = o.add_component<uw::BoxCollider>();
    reach.is_trigger = true;
    reach.size = {size.x + 3, size.y, size.z + 1};
    reach.center = {0, size.y * 0.5f + 0.05f, 0};
    auto& shell = kit::object(s, &o, "Shell").add_component<uw::BoxCollider>();
    shell.size = size;
    shell.center = {0, size.y * 0.5f, 0};
    o.add_component<uw::MapItem>().icon = icon;
    return o;
}

void build_vehicle_street(Scene& s) {
    kit::object(s, nullptr, "Ground", {0, -0.5f, 0}).add_component<uw::BoxCollider>().size = {400, 1, 400};

    GameObject& canvas = kit::object(s, nullptr, "Canvas");
    canvas.add_component<uw::Canvas>();
    uw::Image& crosshair = kit::image(s, &canvas, "Crosshair", "crosshair");
    GameObject& car_door = touch_button(s, &canvas, "CarDoor", "Enter");
    GameObject& bike_door = touch_button(s, &canvas, "BikeEnter", "BEnter");
    GameObject& human = kit::panel(s, &canvas, "HumanControls");
    human.add_component<uw::ControlGroup>();
    GameObject& controls = kit::panel(s, &canvas, "Controls");
    GameObject& driving = kit::panel(s, &canvas, "VehcileControls");
    touch_button(s, &driving, "Exit", "Exit");
    touch_button(s, &driving, "BExit", "BExit");
    GameObject& dash = kit::panel(s, &canvas, "Dashboard");
    auto& dashboard = dash.add_component<uw::CarDashboard>();
    dashboard.speed_text = kit::text(s, &dash, "Speed", "0");
    dashboard.gear_text = kit::text(s, &dash, "Gear", "N");
    GameObject& cover = kit::panel(s, &canvas, "Fade");
    auto& cover_group = cover.add_component<uw::ControlGroup>();
    cover_group.set_alpha(0);
    cover.add_component<uw::ScreenFade>().cover = cover_group;
    auto& map = kit::panel(s, &canvas, "Minimap").add_component<uw::Minimap>();

    GameObject& sounds = kit::object(s, nullptr, "Sounds");
    GameObject& engine_sound = sound(s, &sounds, "Engine", false);
    GameObject& steps = sound(s, &sounds, "Steps", true);
    GameObject& walk_music = sound(s, &sounds, "WalkMusic", true);
    GameObject& fire_music = sound(s, &sounds, "FireMusic", false);

    // The player stands at the car's door.
    GameObject& players = kit::object(s, nullptr, "Players");
    GameObject& setup = kit::object(s, &players, "Player1");
    GameObject& player = kit::object(s, &setup, "Character", {2.2f, 0, 10}, "Player");
    player.set_layer(uw::LayerManager::kPlayerLayer);
    player.add_component<uw::CharacterController>();
    player.add_component<uw::Character>().crosshair = crosshair.game_object().get_component<uw::UiRect>();
    player.add_component<uw::MapItem>().icon = "player";
    auto& enter = player.add_component<VehicleEnter>();
    GameObject& player_camera =
        kit::object(s, &setup, "Camera", {2.2f, 2.5f, 5.5f}, uw::Camera::kMainCameraTag);
    player_camera.add_component<uw::Camera>();
    player_camera.add_component<uw::AudioListener>();
    player_camera.add_component<uw::FollowCamera>().target = player;
    GameObject& traffic = kit::object(s, &player_camera, "Traffic");
    traffic.add_component<uw::TrafficSpawner>().count = 0;
    map.target = player;
    enter.Crosshire = crosshair;
    enter.CarDoor = car_door;
    enter.BikeEnter = bike_door;
    enter.FireBackgroundSound = fire_music;
    enter.WalkBackgroundSound = walk_music;

    GameObject& car = vehicle(s, "Car", {0, 0, 10}, {1.8f, 1.4f, 4.2f}, "car");
    car.add_component<uw::CarController>();
    car.add_component<uw::CarCameraConfig>();
    GameObject& driving_camera = kit::object(s, nullptr, "DrivingCamera");
    GameObject& chase = kit::object(s, &driving_camera, "ChaseCamera", {}, uw::Camera::kMainCameraTag);
    chase.add_component<uw::Camera>();
    chase.add_component<uw::AudioListener>();
    chase.add_component<uw::CarCamera>();
    chase.add_component<uw::CarCameraManager>();
    auto& car_exit = car.add_component<VehicleExit>();
    car_exit.Crosshire = crosshair;
    car_exit.carCamera = chase;
    car_exit.cardoor = car_door;
    car_exit.bikeenter = bike_door;
    car_exit.PlayerCamera = player_camera;
    car_exit.MainCamera = driving_camera;
    car_exit.VehcileControls = driving;
    car_exit.HumanControls = human;
    car_exit.Controls = controls;
    car_exit.Vehicle = car;
    car_exit.characters = {player};
    car_exit.TrafficSpawn = traffic;
    car_exit.map = map;
    car_exit.Carsound = engine_sound;
    car_exit.walksound = steps;

    GameObject& bike = vehicle(s, "Bike", {10, 0, 10}, {0.7f, 1.2f, 2.0f}, "bike");
    bike.add_component<uw::MotorbikeController>();
    GameObject& rider = kit::object(s, &bike, "Rider", {}, {}, false);
    GameObject& bike_camera = kit::object(s, nullptr, "BikeCamera", {}, uw::Camera::kMainCameraTag, false);
    bike_camera.add_component<uw::Camera>();
    bike_camera.add_component<uw::AudioListener>();
    auto& follow = bike_camera.add_component<uw::MotorbikeCamera>();
    follow.first_target = follow.second_target = follow.third_target = bike;
    auto& bike_exit = bike.add_component<BikeExit>();
    bike_exit.Crosshire = crosshair;
    bike_exit.BikeCamera = bike_camera;
    bike_exit.cardoor = car_door;
    bike_exit.bikeenter = bike_door;
    bike_exit.PlayerCamera = player_camera;
    bike_exit.VehcileControls = driving;
    bike_exit.HumanControls = human;
    bike_exit.Vehicle = bike;
    bike_exit.characters = {player};
    bike_exit.BikeCharacters = {rider};
    bike_exit.TrafficSpawn = traffic;
    bike_exit.map = map;
    bike_exit.Carsound = engine_sound;
    bike_exit.walksound = steps;
}

}  // namespace

void register_vehicle_street(uw::SceneRegistry& scenes) {
    scenes.add(kVehicleStreetScene, "VehicleStreet", build_vehicle_street);
}

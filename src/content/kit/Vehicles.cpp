#include "content/kit/Vehicles.h"

#include <algorithm>

#include "content/MenuKit.h"
#include "content/kit/Looks.h"
#include "platform/audio/AudioListener.h"
#include "platform/packages/car/CarCamera.h"
#include "platform/packages/car/CarCameraConfig.h"
#include "platform/packages/car/CarCameraManager.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/motorbike/MotorbikeCamera.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/LayerManager.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/view/Camera.h"
#include "story/CheckTriggers.h"
#include "vehicles/BikeExit.h"
#include "vehicles/CarAndBikeSpawn.h"
#include "vehicles/VehicleExit.h"
#include "vehicles/driveCar.h"

namespace kit {

namespace {

constexpr uw::Vec3 kCarSize{1.8f, 1.4f, 4.2f};  // metres: width, height, length
constexpr uw::Vec3 kBikeSize{0.7f, 1.2f, 2.0f};
constexpr float kCarMass = 1000;  // kilograms
constexpr float kBikeMass = 200;
constexpr float kRideHeight = 0.05f;  // the shell's clearance over the road

// Converts raw pointers to references one by one, keeping the order. Lists that are matched by
// index, such as characters and their riders, depend on that.
std::vector<uw::Ref<uw::GameObject>> refs(const std::vector<uw::GameObject*>& objects) {
    return {objects.begin(), objects.end()};
}

// The solid body on `shell`: two capsules lying along it, as thick as the
// vehicle is narrow or low, side by side across a wide car or one above
// the other on a tall, narrow motorbike.
void rounded_shell(uw::GameObject& shell, uw::Vec3 size) {
    const float radius = std::min(size.x, size.y) / 2;
    const bool side_by_side = size.x >= size.y;
    const float spread = (side_by_side ? size.x : size.y) / 2 - radius;
    for (const float side : {-spread, spread}) {
        auto& c = shell.add_component<uw::CapsuleCollider>();
        c.direction = 2;
        c.radius = radius;
        c.height = size.z;
        c.center = side_by_side ? uw::Vec3{side, radius + kRideHeight, 0}
                                : uw::Vec3{0, size.y / 2 + side + kRideHeight, 0};
    }
}

// The vehicle's own object: its body, its reach (the trigger the player
// walks into, which also meets the zones) and its solid shell.
uw::GameObject& vehicle_body(uw::Scene& s, uw::GameObject* parent, const std::string& name, Place where,
                             uw::Vec3 size, float mass, bool gravity, const std::string& icon) {
    uw::GameObject& o = placed(s, parent, name, where, "Vehicle");
    // The player drives it, and then the gunmen's sights look for it.
    o.set_layer(uw::LayerManager::kPlayerLayer);
    auto& body = o.add_component<uw::Rigidbody>();
    body.mass = mass;
    body.use_gravity = gravity;
    auto& reach = o.add_component<uw::BoxCollider>();
    reach.is_trigger = true;
    reach.size = {size.x + 3, size.y, size.z + 1};
    reach.center = {0, size.y / 2 + kRideHeight, 0};
    rounded_shell(object(s, &o, "Shell"), size);
    o.add_component<uw::MapItem>().icon = icon;
    return o;
}

// What both kinds of vehicle need of the stage, said once per vehicle.
void require_stage(const Stage& stage, const std::string& piece) {
    // `piece` names the vehicle, so that a missing item can be traced to the one being built. What
    // only one kind needs, such as its own controls, is required by that kind's wiring.
    require(stage.crosshair, piece, "a crosshair image");
    require(stage.hud.car_door, piece, "the car door button");
    require(stage.hud.bike_enter, piece, "the motorbike button");
    require(stage.hud.human_controls, piece, "the on-foot controls");
    require(stage.player_camera, piece, "the on-foot camera");
    require(stage.traffic_spawner, piece, "the traffic spawner");
    require(stage.map, piece, "the minimap");
    require(stage.sounds.engine, piece, "the engine's sound");
    require(stage.sounds.steps, piece, "the steps' sound");
    // The characters are a list and not a pointer, so an empty one is turned into a null to go
    // through the same check.
    if (stage.characters.empty()) require(nullptr, piece, "any player character");
}

}  // namespace

VehicleExit& wire_car(uw::GameObject& car, uw::GameObject& rig, uw::GameObject& chase, const Stage& stage,
                      uw::GameObject* marker) {
    const std::string piece = "car \"" + car.name() + "\"";
    require_stage(stage, piece);
    require(stage.hud.car_controls, piece, "the driving controls");
    require(stage.hud.controls, piece, "the on-foot Controls");
    auto& x = car.add_component<VehicleExit>();
    x.Crosshire = stage.crosshair;
    // The two cameras are easily swapped, as both are plain objects: carCamera takes the camera
    // itself, and MainCamera below takes the rig that holds it.
    x.carCamera = chase;
    x.cardoor = stage.hud.car_door;
    x.bikeenter = stage.hud.bike_enter;
    x.PlayerCamera = stage.player_camera;
    x.MainCamera = rig;
    x.VehcileControls = stage.hud.car_controls;
    x.HumanControls = stage.hud.human_controls;
    x.Controls = stage.hud.controls;
    x.Vehicle = car;
    x.characters = refs(stage.characters);
    x.TrafficSpawn = stage.traffic_spawner;
    x.map = stage.map;
    x.SpriteObject = marker;
    // Derived from the marker so the two cannot disagree: without a marker there is no objective
    // to hide.
    x.Objective = marker != nullptr;
    x.Carsound = stage.sounds.engine;
    x.walksound = stage.sounds.steps;
    return x;
}

Car parked_car(uw::Scene& s, uw::GameObject* parent, const CarOptions& o) {
    Car c;
    uw::GameObject& root = vehicle_body(s, parent, o.name, o.where, kCarSize, kCarMass, o.gravity, "car");
    c.root = &root;
    c.controller = &root.add_component<uw::CarController>();
    // The second car a darker cyan, so that the two read apart.
    looks::car(root, o.name == "Car2" ? uw::Vec3{0.08f, 0.52f, 0.66f} : looks::colour::kVehicle, kCarSize);
    c.controller->run_engine_at_start = false;
    c.controller->set_player_control(false);
    root.add_component<uw::CarCameraConfig>().set_enabled(false);
    c.link_tag = o.link_tag.empty() ? "Drivable" + o.name : o.link_tag;
    object(s, &root, "TrafficLink", {}, c.link_tag);

    // Off while the player walks; the car switches to it.
    uw::GameObject& rig = placed(s, parent, o.name + "Camera", o.where, {}, false);
    c.camera_rig = &rig;
    uw::GameObject& chase = object(s, &rig, "Chase", {}, uw::Camera::kMainCameraTag);
    c.chase = &chase;
    chase.add_component<uw::Camera>().set_enabled(false);
    chase.add_component<uw::AudioListener>().set_enabled(false);
    chase.add_component<uw::CarCamera>().car = root;
    chase.add_component<uw::CarCameraManager>();
    return c;
}

Car car(uw::Scene& s, uw::GameObject* parent, const Stage& stage, const CarOptions& o) {
    Car c = parked_car(s, parent, o);
    c.exit = &wire_car(*c.root, *c.camera_rig, *c.chase, stage, o.marker);
    if (o.parking_point) {
        // Reached on foot, the car shows its door and where to park it.
        auto& zone = c.root->add_component<CheckTriggers>();
        zone.CarParkingPoint = o.parking_point;
    }
    return c;
}

// No target is set here; wire_bike() fills the slots as each motorbike is wired, which is why this
// camera has to exist first.
uw::GameObject& motorbike_camera(uw::Scene& s, uw::GameObject* parent) {
    uw::GameObject& o = object(s, parent, "BikeCamera", {}, uw::Camera::kMainCameraTag, false);
    o.add_component<uw::Camera>();
    o.add_component<uw::AudioListener>();
    o.add_component<uw::MotorbikeCamera>();
    return o;
}

BikeExit& wire_bike(uw::Scene& s, uw::GameObject& bike, const Stage& stage, uw::GameObject* marker) {
    const std::string piece = "motorbike \"" + bike.name() + "\"";
    require_stage(stage, piece);
    require(stage.hud.bike_controls, piece, "the riding controls");
    std::vector<uw::GameObject*> riders;
    for (size_t k = 1; k <= stage.characters.size(); ++k) {
        const std::string name = "Rider" + std::to_string(k);
        uw::GameObject* rider = bike.find_child(name);
        if (!rider) {
            rider = &object(s, &bike, name, {}, {}, false);
            looks::rider(*rider);
        }
        riders.push_back(rider);
    }
    auto& x = bike.add_component<BikeExit>();
    x.Crosshire = stage.crosshair;
    x.BikeCamera = stage.bike_camera;
    x.cardoor = stage.hud.car_door;
    x.bikeenter = stage.hud.bike_enter;
    x.PlayerCamera = stage.player_camera;
    x.VehcileControls = stage.hud.bike_controls;
    x.HumanControls = stage.hud.human_controls;
    x.Vehicle = bike;
    x.characters = refs(stage.characters);
    x.BikeCharacters = refs(riders);
    x.TrafficSpawn = stage.traffic_spawner;
    x.map = stage.map;
    x.Carsound = stage.sounds.engine;
    x.walksound = stage.sounds.steps;
    x.SpriteObject = marker;

    // The camera follows its first target; the game puts the bike the
    // player walked up to there, by name.
    if (require(stage.bike_camera, piece, "the motorbike camera"))
        if (auto* view = stage.bike_camera->get_component<uw::MotorbikeCamera>()) {
            const std::string& name = bike.name();
            if (name == "Bike") view->first_target = bike;
            if (name == "Bike2") view->second_target = bike;
            if (name == "Bike3") view->third_target = bike;
        }
    return x;
}

Bike parked_bike(uw::Scene& s, uw::GameObject* parent, const BikeOptions& o) {
    Bike b;
    uw::GameObject& root = vehicle_body(s, parent, o.name, o.where, kBikeSize, kBikeMass, o.gravity, "bike");
    b.root = &root;
    b.controller = &root.add_component<uw::MotorbikeController>();
    uw::GameObject& lean = object(s, &root, "Lean");
    b.controller->lean_pivot = lean;
    looks::motorbike(lean);
    return b;
}

Bike motorbike(uw::Scene& s, uw::GameObject* parent, const Stage& stage, const BikeOptions& o) {
    Bike b = parked_bike(s, parent, o);
    b.exit = &wire_bike(s, *b.root, stage, o.marker);
    for (const auto& rider : b.exit->BikeCharacters) b.riders.push_back(rider.get());
    return b;
}

uw::TrafficCar& traffic_car(uw::GameObject& o) {
    auto& body = o.add_component<uw::Rigidbody>();
    body.is_kinematic = true;
    body.use_gravity = false;
    auto& car = o.add_component<uw::TrafficCar>();
    car.trigger_tag = "ITSTrafic";
    car.cruise_speed = 9;
    auto& box = o.add_component<uw::BoxCollider>();
    box.size = car.size;
    box.center = {0, car.size.y / 2, 0};
    return car;
}

void link_traffic(const std::vector<uw::Ref<uw::TrafficCar>>& fleet, const std::string& link_tag) {
    for (const uw::Ref<uw::TrafficCar>& car : fleet) {
        uw::TrafficCar* c = car.get();
        // Fleet entries can be empty references; they are skipped and the rest are still linked.
        if (!c) continue;
        c->trigger_tag = "ITSTrafic";
        // A component is added on each call with no look for an existing one, so link a fleet only
        // once.
        c->game_object().add_component<driveCar>().mycartag = link_tag;
    }
}

std::vector<Spawner> vehicle_spawners(uw::Scene& s, const Stage& stage, uw::GameObject& car,
                                      uw::GameObject& bike, const SpawnerOptions& o) {
    std::vector<Spawner> out;
    // All characters share the same car and motorbike; only the spawner and buttons are repeated.
    // The results follow the order of the characters, and a stage without any gives an empty list.
    for (uw::GameObject* character : stage.characters) {
        Spawner sp;
        sp.spawn = &character->add_component<CarAndBikeSpawn>();
        sp.spawn->Car = car;
        sp.spawn->Bike = bike;
        sp.spawn->CarDistance = o.car_distance;
        sp.spawn->BikeDistance = o.bike_distance;
        sp.spawn->Height = o.height;
        uw::GameObject& screen = object(s, character, "SpawnButtons");
        screen.add_component<uw::Canvas>();
        // The handlers are found by component and method name on the character, so these strings
        // must follow any renaming in CarAndBikeSpawn.
        uw::Button& for_car =
            wired_button(s, &screen, "CarSpawn", "Bring the car", *character, "CarAndBikeSpawn", "CarSpawn");
        place(for_car.game_object(), {540, -200}, {180, 64});
        uw::Button& for_bike = wired_button(s, &screen, "BikeSpawn", "Bring the bike", *character,
                                            "CarAndBikeSpawn", "BikeSpawn");
        // The centres are 80 apart and each button is 64 high, which leaves a gap of 16 between
        // them.
        place(for_bike.game_object(), {540, -280}, {180, 64});
        sp.car_button = &for_car.game_object();
        sp.bike_button = &for_bike.game_object();
        out.push_back(sp);
    }
    return out;
}

}  // namespace kit

#pragma once
// The vehicles the player takes: drivable cars, motorbikes, the link from
// road traffic to the drivable car that takes a traffic car's place, and
// the spawner that brings a car or a motorbike to the player's side.
//
//   Car                   tagged "Vehicle": Rigidbody, BoxCollider (its reach, a trigger),
//                         CarController, CarCameraConfig, MapItem, VehicleExit
//     Shell               CapsuleColliders: the solid body
//     TrafficLink         tagged with the car's link tag, for traffic cars to find it by
//   CarCamera             (off) the driving camera the car switches to
//     Chase               Camera, AudioListener, CarCamera, CarCameraManager
//
//   Bike                  tagged "Vehicle": Rigidbody, BoxCollider (reach), MotorbikeController,
//                         MapItem, BikeExit
//     Shell, Lean         the solid body; what leans in a turn
//     Rider1..RiderN      (off) the rider figure of each player set-up
//
// A vehicle's solid body is rounded at its ends and along its sides
// (capsules lying along it, side by side for a car, one above the other
// for a motorbike): a building's corner clipped glances off it instead of
// stopping it dead, as a box's flat nose would.
//
// VehicleEnter knows the vehicles by name: cars are "Car" and "Car2",
// motorbikes "Bike", "Bike2" and "Bike3". All the motorbikes share the
// stage's one motorbike camera, which follows the one ridden by its name.
//
// Vehicles fall under gravity by default: the spawner puts a vehicle two
// metres above where it tests for room.

#include <string>
#include <vector>

#include "content/kit/Stage.h"
#include "platform/core/Object.h"

class BikeExit;
class CarAndBikeSpawn;
class VehicleExit;

namespace uw {
class CarController;
class MotorbikeController;
class TrafficCar;
}  // namespace uw

namespace kit {

struct CarOptions {
    std::string name = "Car";  // "Car" or "Car2"
    Place where{};
    // The tag traffic cars find this car by (link_traffic()); empty:
    // "Drivable" followed by the name.
    std::string link_tag{};
    // An objective marker hidden while the car is driven; none: nothing is.
    uw::GameObject* marker = nullptr;
    // The parking point that shows once the player reaches this car (the
    // car is then a story zone of its own, tagged "Vehicle"); none: none.
    uw::GameObject* parking_point = nullptr;
    bool gravity = true;
};

struct Car {
    uw::GameObject* root = nullptr;
    VehicleExit* exit = nullptr;
    uw::CarController* controller = nullptr;
    uw::GameObject* camera_rig = nullptr;  // MainCamera
    uw::GameObject* chase = nullptr;       // carCamera
    std::string link_tag{};
};

// A car parked where `options` says, its controller off and its driving
// camera (off) beside it under the same parent: everything but the wiring
// to the stage (the marker and the parking point are the wiring's).
Car parked_car(uw::Scene& s, uw::GameObject* parent, const CarOptions& options = {});
// A parked car wired to the stage.
Car car(uw::Scene& s, uw::GameObject* parent, const Stage& stage, const CarOptions& options = {});

// The enter-and-exit side of a drivable car that already stands in the
// scene with its body, trigger and car controller: `rig` is its driving
// camera object, `chase` the chase camera below it.
VehicleExit& wire_car(uw::GameObject& car, uw::GameObject& rig, uw::GameObject& chase, const Stage& stage,
                      uw::GameObject* marker = nullptr);

// The camera every motorbike shares, off until a ride begins; the stage's
// `bike_camera` takes it, before any motorbike is built.
uw::GameObject& motorbike_camera(uw::Scene& s, uw::GameObject* parent);

struct BikeOptions {
    std::string name = "Bike";  // "Bike", "Bike2" or "Bike3"
    Place where{};
    uw::GameObject* marker = nullptr;  // hidden while ridden
    bool gravity = true;
};

struct Bike {
    uw::GameObject* root = nullptr;
    BikeExit* exit = nullptr;
    uw::MotorbikeController* controller = nullptr;
    std::vector<uw::GameObject*> riders{};  // one per player set-up
};

// A motorbike parked where `options` says, its rider's controller off:
// everything but its riders and the wiring to the stage.
Bike parked_bike(uw::Scene& s, uw::GameObject* parent, const BikeOptions& options = {});
// A parked motorbike wired to the stage.
Bike motorbike(uw::Scene& s, uw::GameObject* parent, const Stage& stage, const BikeOptions& options = {});

// The riding side of a motorbike that already stands in the scene with its
// body, trigger and motorbike controller: its rider figures (one per
// player set-up, made below it when it has none named "Rider1"...) and
// its place among the motorbike camera's targets, by its name.
BikeExit& wire_bike(uw::Scene& s, uw::GameObject& bike, const Stage& stage, uw::GameObject* marker = nullptr);

// Every car of `fleet` offers the drivable car tagged `link_tag` when the
// player walks up to it: its trigger is tagged "ITSTrafic" and it names
// that car (driveCar). The drivable car must be active whenever a traffic
// car first comes onto the road.
void link_traffic(const std::vector<uw::Ref<uw::TrafficCar>>& fleet, const std::string& link_tag);

// A car of the road traffic on `o`: a kinematic body, the traffic car at
// the city's cruising speed with its trigger tagged "ITSTrafic", and its
// solid box sized by the car. It has no look: the city paints its own.
uw::TrafficCar& traffic_car(uw::GameObject& o);

struct SpawnerOptions {
    float car_distance = 6;   // metres: a car comes half this far to the side
    float bike_distance = 3;  // the same for the motorbike
    float height = 0.5f;      // metres above the feet where the room is tested
};

struct Spawner {
    CarAndBikeSpawn* spawn = nullptr;
    uw::GameObject* car_button = nullptr;   // "CarSpawn"
    uw::GameObject* bike_button = nullptr;  // "BikeSpawn"
};

// A vehicle spawner on every character of the stage that brings `car` or
// `bike` to its side, each with its two buttons on a small canvas of its
// own below the character: only the set-up in play shows them, and only on
// foot.
std::vector<Spawner> vehicle_spawners(uw::Scene& s, const Stage& stage, uw::GameObject& car,
                                      uw::GameObject& bike, const SpawnerOptions& options = {});

}  // namespace kit

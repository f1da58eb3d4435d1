#pragma once
// The city every mission plays in: a grid of six by six blocks with the
// streets between them, the buildings standing on the blocks, a few open
// yards with walls and crates for cover, the road traffic, and the places
// where the drivable cars and motorbikes wait.
//
// North is +z, east is +x. Streets run along the lines x = street(k) and
// z = street(k), k = 0..6, 40 m apart: an 8 m road with a 2 m pavement on
// each side, so a building covers 28 m of its 40 m block. Traffic drives on
// the right, 2 m from a street's middle. The ten districts are groups of
// blocks; each mission plays in its own.
//
// Everything that stands still is one static collider per building, wall
// or prop, all marked for the navigation mesh; the traffic is a small
// fleet of kinematic cars the spawners of the player's cameras draw on.

#include <array>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace uw {
class GameObject;
class Scene;
class TrafficCar;
class TrafficSpawner;
}  // namespace uw

namespace city {

inline constexpr int kBlocks = 6;             // along each side
inline constexpr float kPitch = 40;           // metres from one street's middle to the next
inline constexpr float kRoadHalf = 4;         // metres from a street's middle to its kerb
inline constexpr float kPavement = 2;         // metres from the kerb to the buildings
inline constexpr float kLaneOffset = 2;       // metres from a street's middle to a lane
inline constexpr int kTrafficFleet = 8;       // traffic cars the spawners share
inline constexpr int kTrafficOnRoad = 6;      // of them on the road at once
inline constexpr float kTrafficRadius = 110;  // metres around the camera

// The middle line of street k (0..kBlocks): -120, -80, ... 120.
constexpr float street(int k) { return kPitch * (static_cast<float>(k) - kBlocks / 2.0f); }
// Half the city's width, to the outer edge of the outer pavements.
inline constexpr float kHalfWidth = kPitch * kBlocks / 2 + kRoadHalf + kPavement;

// A place to stand: where, and the heading (degrees about up, 0 = north).
struct Place {
    uw::Vec3 at;
    float heading = 0;
};

// A district: the blocks i0..i1 (west to east) and j0..j1 (south to north).
struct District {
    const char* name;
    int i0, j0, i1, j1;

    // Where a mission starts: the south-west corner of the district's
    // pavements, looking north.
    Place start() const;
    // The far corner of the pavements, north-east: the district's meeting
    // point, a walk around its buildings away from the start.
    uw::Vec3 meeting_point() const;
    bool contains(uw::Vec3 p) const;
};

// The ten districts, west to east and south to north by rows: the
// missions pick theirs by name.
const std::array<District, 10>& districts();
const District& district(const std::string& name);

// The drivable vehicles' parking places, by the vehicle's name.
struct Parking {
    const char* vehicle;  // "Car", "Car2", "Bike", "Bike2", "Bike3"
    Place place;
};
const std::array<Parking, 5>& parkings();

}  // namespace city

// What the rest of the mission scene wires to the city.
struct City {
    uw::GameObject* root = nullptr;
    std::vector<uw::Ref<uw::TrafficCar>> fleet;  // every traffic car, in its pool or on the road
};

// Builds the city under a root object "City", and the drivable vehicles
// under "Vehicles", parked and switched off: the car and motorbike code
// starts them when the player gets in.
City build_city(uw::Scene& s);

// A traffic spawner "TrafficSpawner" riding `camera`, keeping the city's
// traffic around whoever looks through it.
uw::TrafficSpawner& ride_traffic(uw::Scene& s, uw::GameObject& camera, const City& city);

// The city's parts of the mission interface on `hud`: the car dashboard
// (hidden until a car is driven) and, on `canvas`, the screen fade.
void build_city_interface(uw::Scene& s, uw::GameObject& canvas, uw::GameObject& hud);

#pragma once
// Keeps road traffic around the player: a number of traffic cars on the
// lanes within a radius of the spawner. The spawner rides along with the
// camera the player sees through (the game makes it a child of whichever
// camera is active), so traffic is wherever the player looks.
//
// Its fleet is the traffic cars it may use; the inactive ones wait in its
// pool. Every check it sends the cars that have fallen behind the radius
// back to the pool (deactivated, not destroyed), then brings cars out of
// the pool onto free places on the lanes between `min_distance` and nine
// tenths of the radius (not at its very edge, or they would go straight
// back): out of sight of the camera, with no other traffic car within the
// clearance along the same lane (level with one on the next lane is fine),
// none standing there from a lane that meets or crosses it, and nothing
// solid where the car would stand. Places are tried
// in a random order drawn from the engine's generator, so a seed replays
// the traffic exactly.
//
// A fleet car the game deactivates is not the spawner's to use until the
// game activates it again; meanwhile another car takes its place.

#include <vector>

#include "platform/core/Describe.h"

namespace uw {

class Camera;
class TrafficCar;
class TrafficLane;

class TrafficSpawner : public Component {
    UW_COMPONENT(TrafficSpawner)
public:
    std::vector<Ref<TrafficCar>> cars;  // the fleet
    int32_t count = 12;                 // cars kept on the road
    float radius = 120;                 // metres across the ground
    float min_distance = 40;            // metres: nearest a new car appears
    float clearance = 12;               // metres of free lane a new car needs ahead and behind
    float spacing = 8;                  // metres between the places tried along a lane
    float interval = 0.25f;             // seconds of game time between checks
    Ref<Camera> camera;                 // none: the enabled camera above it, else the main one

    // Fleet cars driving now.
    int32_t on_road() const;
    // The camera new cars keep out of sight of; none: no view to avoid.
    Camera* view_camera() const;
    // Whether a car of this size standing there would show on `cam`.
    static bool in_sight(const Camera& cam, Vec3 at, Quat facing, Vec3 size);
    // One check now: back to the pool beyond the radius, out to the road
    // for what is missing.
    void refresh();

    void on_physics_step() override;

private:
    struct Place {
        TrafficLane* lane;
        float along;
    };
    void gather_places(Vec3 centre, std::vector<Place>& out) const;
    bool free_at(const TrafficCar& car, const Place& p, Vec3 at, Quat facing) const;
    bool bring_out(TrafficCar& car, std::vector<Place>& places, Camera* cam);

    double next_check_ = 0;
};

}  // namespace uw

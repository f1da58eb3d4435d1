#pragma once
// A car of the road traffic: it drives its lane by itself at a cruising
// speed, looks ahead along the lane with line casts at half its height
// down the lane's middle (for whatever stands or drives there) and along
// both its sides (for someone on foot off the middle), slows for what it
// sees so as to stop a few metres behind it, and goes on when the way is
// clear. Two cars that meet with each one's nose in the other's way (at a
// crossing, where one turns across the other) would wait for each other
// for good: a car does not count one that is already waiting for it, or
// for a car waiting for it, and so on round, so the one that looks second
// goes first, through the other's corner. A line cast asks the
// physics world about every collider, so a car looks only every few
// physics steps (the cars of a town take turns) and in between counts
// what it saw as standing still: nearer by the way it has come, never
// farther. It moves its kinematic body (or, without one, its object) along
// the lane; the lane's waypoints are the road, so it never leaves it.
//
// It carries, as a direct child, a trigger volume tagged `trigger_tag`, so
// that a player walking up to it is noticed; one is made to the car's size
// when the car starts without one.
//
// A car joins the traffic when it is enabled: on the lane a spawner placed
// it on, else, the first time, on its `lane` (or the nearest lane when
// none is set) at the point nearest to it. A car the game deactivates
// leaves the traffic; activated again it joins the lane nearest to where
// it stands then.

#include <limits>
#include <string>
#include <vector>

#include "platform/core/Describe.h"

namespace uw {

class TrafficLane;
class TrafficSpawner;
struct RaycastHit;

class TrafficCar : public Component {
    UW_COMPONENT(TrafficCar)
public:
    Ref<TrafficLane> lane;        // the lane it drives; none: the nearest when it joins
    float cruise_speed = 10;      // metres per second
    float acceleration = 3;       // metres per second squared
    float braking = 8;            // metres per second squared it plans its stops with
    float look_ahead = 15;        // metres beyond its front it looks; 0: it looks at nothing
    int32_t look_every = 3;       // physics steps from one look to the next
    float stop_distance = 2.5f;   // metres it keeps behind what is ahead
    Vec3 size{2.0f, 1.5f, 4.5f};  // metres: width, height, length; its origin is at the bottom centre
    std::string trigger_tag = "Traffic";

    static constexpr float kClear = std::numeric_limits<float>::infinity();

    float speed() const { return speed_; }
    float lane_position() const { return along_; }  // metres along its lane
    // Metres from its front to what it saw ahead in its last step; kClear
    // when nothing.
    float obstacle_distance() const { return obstacle_; }
    bool blocked() const { return obstacle_ != kClear; }
    // Taken out of the traffic by whoever deactivated it, not by a spawner:
    // no spawner brings it out again until it is activated.
    bool withdrawn() const { return withdrawn_; }
    // The direct child that carries its trigger volume.
    GameObject* trigger() const { return trigger_.get(); }

    // Puts the car on the lane `on`, `along` metres from its start, facing
    // down it at cruising speed; active or not. A car not yet active joins
    // there when activated.
    void place(TrafficLane& on, float along);

    void on_start() override;
    void on_enable() override;
    void on_disable() override;
    void on_physics_step() override;

private:
    friend class TrafficSpawner;
    friend class TrafficNetwork;
    void join();
    void choose_next();
    void advance(float metres);
    float look(float reach);
    float cast_along(float from, float to, float side, bool people = false);
    void fill_breaks(float from, float to);
    bool anything_ahead(float to, float side);
    Vec3 path_point(float along) const;
    void set_pose();
    bool waits_for(const TrafficCar& car) const;
    bool counts(const RaycastHit& hit) const;

    Ref<TrafficLane> next_;  // where it goes after this lane, chosen on entering it
    Ref<GameObject> trigger_;
    Ref<TrafficCar> waiting_for_;     // the car its last look stopped it for
    TrafficCar* seen_car_ = nullptr;  // scratch: the car the middle cast met
    float along_ = 0;
    float speed_ = 0;
    float obstacle_ = kClear;
    bool join_pending_ = true;
    bool placed_ = false;
    bool withdrawn_ = false;
    bool parking_ = false;  // a spawner is sending it back to the pool
    bool joined_ = false;   // its authored lane has had its turn
    int32_t look_countdown_ = 0;
    int32_t network_slot_ = -1;  // its place among the network's cars
    std::vector<float> breaks_;  // scratch of the look ahead
};

}  // namespace uw

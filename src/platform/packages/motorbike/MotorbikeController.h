#pragma once
// A rideable motorbike on a physics body: quicker off the mark, faster and
// lighter on its feet than a car, steering sharper at low speed, and
// leaning into its turns as far as the turn asks (the lean is shown by a
// pivot object of the bike's model; the body itself stays upright, so the
// collider never digs into the road).
//
// The controller is the rider: it starts disabled and takes the riding
// controls only while enabled, and a disabled motorbike stands still where
// it is. A kinematic body (a bike frozen by the game) is left alone.
//
// Controls as for cars: the movement axes (vertical: throttle, back: brake
// or reverse; horizontal: steering) plus the virtual buttons named below.

#include <string>

#include "platform/core/Describe.h"

namespace uw {

class Rigidbody;

class MotorbikeController : public Component {
    UW_COMPONENT(MotorbikeController)
public:
    MotorbikeController();

    float max_speed = 32;             // metres per second, forward
    float max_reverse_speed = 3;      // metres per second
    float acceleration = 9;           // metres per second squared at full throttle
    float braking = 14;               // metres per second squared at full brake
    float coasting = 1.5f;            // metres per second squared lost off the throttle
    float drag = 0.02f;               // fraction of the speed lost per second
    float wheelbase = 1.45f;          // metres between the wheels
    float max_steer_angle = 30;       // degrees at a standstill
    float top_speed_steer_angle = 5;  // degrees at full speed
    float steer_rate = 5;             // full lock per second the bars turn toward
    float max_lean_angle = 40;        // degrees
    float lean_rate = 6;              // per second the lean closes on what the turn asks
    Ref<GameObject> lean_pivot;       // the part of the model that leans; none: nothing shown

    std::string throttle_button = "Throttle";
    std::string brake_button = "Brake";
    std::string left_button = "SteerLeft";
    std::string right_button = "SteerRight";

    float speed() const { return speed_; }      // forward, metres per second
    float steering() const { return steer_; }   // -1 full left .. 1 full right
    float lean_angle() const { return lean_; }  // degrees, positive leaning right

    void on_disable() override;
    void on_physics_step() override;

private:
    float next_speed(float throttle, float brake, float dt) const;
    void show_lean();

    float speed_ = 0;
    float steer_ = 0;
    float lean_ = 0;
    bool warned_no_body_ = false;
};

}  // namespace uw

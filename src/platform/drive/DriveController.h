#pragma once
// What a car and a motorbike have in common: a vehicle on a physics body
// (the Rigidbody on its own object), driven by throttle, brake and steering
// through an arcade model that stays stable at any frame time. No wheels
// are modelled.
//
// The body's velocity is the vehicle's own from one step to the next: what
// a wall or a car in the way took of it stays taken, and what is left goes
// on. The pedals work along the heading; the tyres' sideways grip (about
// 1 g) pulls the rest into line. So along a wall it slides on instead of
// stopping, and a turn takes only the grip there is: at speed the steering
// asks no more of the tyres than they hold, and the turns widen.
//
// The steering wheel turns toward the driver's hand at a finite rate and
// comes back to the middle quicker, and its lock shrinks with speed, so a
// short touch of the steering is a correction and not a turn. At a crawl a
// pedal held still turns the vehicle as if it rolled at `crawl_speed`:
// pressed against a wall it wheels away from it. In reverse it steers the
// way a reversing car does, its tail toward the side steered to.
//
// Controls: the movement axes (vertical: throttle forward, brake or reverse
// back; horizontal: steering) and, for on-screen pedals, the virtual
// buttons named below; each adds to its axis. A vehicle that does not take
// the controls now (see under_control()) stands still where it is; a
// kinematic body (a vehicle frozen by the game) is left alone.

#include <string>

#include "platform/core/Describe.h"

namespace uw {

class Rigidbody;

class DriveController : public Component {
    UW_COMPONENT(DriveController)
public:
    float max_speed = 25;             // metres per second, forward
    float max_reverse_speed = 6;      // metres per second
    float acceleration = 6;           // metres per second squared at full throttle
    float braking = 12;               // metres per second squared at full brake
    float coasting = 1.5f;            // metres per second squared lost off the throttle
    float drag = 0.02f;               // fraction of the speed lost per second
    float wheelbase = 2.6f;           // metres between the axles
    float max_steer_angle = 35;       // degrees at a standstill
    float top_speed_steer_angle = 8;  // degrees at full speed
    float steer_rate = 1.5f;          // full lock per second the wheel turns toward the hand
    float centre_rate = 8;            // full lock per second it comes back to the middle
    float grip = 9.81f;               // metres per second squared the tyres hold sideways
    float crawl_speed = 2;            // metres per second: the least it turns at on a pedal

    std::string throttle_button = "Throttle";
    std::string brake_button = "Brake";
    std::string left_button = "SteerLeft";
    std::string right_button = "SteerRight";

    // Forward speed, metres per second (negative in reverse).
    float speed() const { return speed_; }
    float speed_kmh() const;
    // The steering now, -1 (full left) to 1 (full right).
    float steering() const { return steer_; }
    // Degrees per second it turns, positive to the right.
    float turn_rate() const { return turn_rate_; }
    // Metres per second it slides sideways, positive to the right: what
    // the grip has not pulled into line yet.
    float slide() const { return slide_; }
    // How many times, while driven, something in its way (a wall, a car,
    // a person) has taken some of its motion: a scrape along a wall that
    // goes on counts once.
    int32_t bumps() const { return bumps_; }

    void on_physics_step() override;

protected:
    struct Controls {
        float throttle = 0, brake = 0, steer = 0;
        bool handbrake = false;
    };
    // What the tyres hold this step: sideways, metres per second squared,
    // and whether that limits how fast it turns (a locked rear lets go).
    struct Traction {
        float sideways = 0;
        bool limits_turn = true;
    };

    // Whether the driver's controls move it now.
    virtual bool under_control() const { return true; }
    virtual Controls read_controls() const;
    virtual Traction traction(const Controls&) const { return {grip, true}; }
    // The forward speed after one step of `dt` seconds on the pedals.
    virtual float next_speed(const Controls& c, float v, float dt) const;
    // After each step it was driven.
    virtual void driven(float /*dt*/) {}
    // Still where it is: no speed, no steering, no turning.
    void stand_still(Rigidbody& body);
    void stand_still();
    // What's left of speed `v` after drag, within the speeds it can go.
    float limited(float v, float dt) const;

private:
    float steer_towards(float hand, float dt) const;
    float turning(const Controls& c, float v, float sideways, bool limits) const;
    void count_bump(const Rigidbody& body);

    float speed_ = 0;
    float steer_ = 0;
    float turn_rate_ = 0;
    float slide_ = 0;
    int32_t bumps_ = 0;
    bool blocked_ = false;
    bool driven_ = false;  // it set the body's motion last step
    Vec3 motion_{};        // what it set, metres per second
    bool warned_no_body_ = false;
};

}  // namespace uw

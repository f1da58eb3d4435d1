#pragma once
// A drivable car on a physics body (the Rigidbody on its own object):
// throttle, brake, steering and handbrake from the driving controls,
// through a simple arcade model that stays stable at any frame time. The body is driven by velocity, so the
// car collides with the world and with characters like any moving body; it has perfect grip (no sideways
// slide) and steers less the faster it goes. No wheels are modelled.
//
// The car moves only while its engine runs and a player controls it;
// otherwise it stands still where it is. The engine either runs from the
// start or is started by the message "StartEngine", which takes a short
// start-up before it runs. A kinematic body (a car frozen by the game) is
// left alone.
//
// Controls: the movement axes (vertical: throttle forward, brake or reverse
// back; horizontal: steering) and, for on-screen pedals, the virtual
// buttons named below; each adds to its axis.

#include <string>

#include "platform/core/Describe.h"

namespace uw {

class Rigidbody;

class CarController : public Component {
    UW_COMPONENT(CarController)
public:
    bool run_engine_at_start = true;

    float max_speed = 25;             // metres per second, forward
    float max_reverse_speed = 6;      // metres per second
    float acceleration = 6;           // metres per second squared at full throttle
    float braking = 12;               // metres per second squared at full brake
    float handbrake_braking = 18;     // metres per second squared
    float coasting = 1.5f;            // metres per second squared lost off the throttle
    float drag = 0.02f;               // fraction of the speed lost per second
    float wheelbase = 2.6f;           // metres between the axles
    float max_steer_angle = 35;       // degrees at a standstill
    float top_speed_steer_angle = 8;  // degrees at full speed
    float steer_rate = 4;             // full lock per second the wheel turns toward
    float engine_start_time = 0.8f;   // seconds from "StartEngine" until it runs
    int32_t gear_count = 5;

    std::string throttle_button = "Throttle";
    std::string brake_button = "Brake";
    std::string left_button = "SteerLeft";
    std::string right_button = "SteerRight";
    std::string handbrake_button = "Handbrake";

    // The driver: the car takes the controls only while this is on.
    bool player_control() const { return player_control_; }
    void set_player_control(bool on) { player_control_ = on; }
    // Switching the engine off also ends a start-up under way; switching it
    // on directly skips the start-up.
    bool engine_running() const { return engine_running_; }
    void set_engine_running(bool on);
    bool engine_starting() const { return starting_; }
    // The engine start-up ("StartEngine"): nothing when the engine runs or
    // is already starting.
    Sequence start_engine();

    // Forward speed, metres per second (negative in reverse).
    float speed() const { return speed_; }
    float speed_kmh() const;
    // "N" with the engine off, "R" in reverse, else "1" up to the gear count.
    std::string gear() const;
    // The steering now, -1 (full left) to 1 (full right).
    float steering() const { return steer_; }

    void on_start() override;
    void on_physics_step() override;

private:
    struct Controls {
        float throttle = 0, brake = 0, steer = 0;
        bool handbrake = false;
    };
    Controls read_controls() const;
    float next_speed(const Controls& c, float dt) const;
    void hold_still(Rigidbody& body);

    bool player_control_ = true;
    bool engine_running_ = false;
    bool starting_ = false;
    uint32_t start_serial_ = 0;
    float speed_ = 0;
    float steer_ = 0;
    bool warned_no_body_ = false;
};

}  // namespace uw

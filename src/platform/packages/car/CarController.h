#pragma once
// A drivable car on a physics body (the Rigidbody on its own object):
// throttle, brake, steering and handbrake from the driving controls, with
// the handling every vehicle has (DriveController): it slides along a wall
// instead of sticking to it, its turns take the grip the tyres have, and
// the handbrake lets the tail go, so a handbrake turn slides round. The
// body is driven by velocity, so the car collides with the world and with
// characters like any moving body.
//
// The car moves only while its engine runs and a player controls it;
// otherwise it stands still where it is. The engine either runs from the
// start or is started by the message "StartEngine", which takes a short
// start-up before it runs. A kinematic body (a car frozen by the game) is
// left alone.

#include <string>

#include "platform/drive/DriveController.h"

namespace uw {

class CarController : public DriveController {
    UW_COMPONENT(CarController)
public:
    bool run_engine_at_start = true;

    float handbrake_braking = 7;     // metres per second squared
    float handbrake_grip = 3;        // metres per second squared sideways while it is on
    float engine_start_time = 0.8f;  // seconds from "StartEngine" until it runs
    int32_t gear_count = 5;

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

    // "N" with the engine off, "R" in reverse, else "1" up to the gear count.
    std::string gear() const;

    void on_start() override;

protected:
    bool under_control() const override { return engine_running_ && player_control_; }
    Controls read_controls() const override;
    Traction traction(const Controls& c) const override;
    float next_speed(const Controls& c, float v, float dt) const override;

private:
    bool player_control_ = true;
    bool engine_running_ = false;
    bool starting_ = false;
    uint32_t start_serial_ = 0;
};

}  // namespace uw

#include "platform/packages/car/CarController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace uw {

UW_DESCRIBE(CarController, DriveController) {
    d.field("run_engine_at_start", &CarController::run_engine_at_start)
        .field("handbrake_braking", &CarController::handbrake_braking)
        .field("handbrake_grip", &CarController::handbrake_grip)
        .field("engine_start_time", &CarController::engine_start_time)
        .field("gear_count", &CarController::gear_count)
        .field("handbrake_button", &CarController::handbrake_button)
        .property<bool>(
            "player_control", [](CarController& c) { return c.player_control(); },
            [](CarController& c, bool on) { c.set_player_control(on); })
        .property<bool>(
            "engine_running", [](CarController& c) { return c.engine_running(); },
            [](CarController& c, bool on) { c.set_engine_running(on); })
        .property<bool>("engine_starting", [](CarController& c) { return c.engine_starting(); })
        .property<std::string>("gear", [](CarController& c) { return c.gear(); })
        .seq("StartEngine", &CarController::start_engine);
}

namespace {
// Below this the car counts as standing: "R" shows from here.
constexpr float kStandstill = 0.1f;
}  // namespace

void CarController::set_engine_running(bool on) {
    // A start-up still under way must not switch the engine back on later.
    ++start_serial_;
    stop_sequence("StartEngine");
    engine_running_ = on;
}

Sequence CarController::start_engine() {
    if (engine_running_ || starting_) co_return;
    starting_ = true;
    // The flag goes with the start-up however it ends: finished, stopped,
    // or cut off with its object.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{starting_};
    // Remembers which start-up this is; set_engine_running() raises the counter, so a mismatch
    // after the wait means this start-up is outdated.
    const uint32_t serial = ++start_serial_;
    co_await wait_seconds(std::max(0.0f, engine_start_time));
    if (serial == start_serial_) engine_running_ = true;
}

std::string CarController::gear() const {
    if (!engine_running_) return "N";
    if (speed() < -kStandstill) return "R";
    const int32_t gears = std::max(1, gear_count);
    const float share = max_speed > 0 ? std::fabs(speed()) / max_speed : 0.0f;
    return std::to_string(std::clamp(1 + static_cast<int32_t>(share * float(gears)), 1, gears));
}

void CarController::on_start() {
    // Sets the flag directly, so there is no start-up delay here.
    if (run_engine_at_start) engine_running_ = true;
}

DriveController::Controls CarController::read_controls() const {
    Controls c = DriveController::read_controls();
    c.handbrake = engine().service<Input>().button_held(handbrake_button);
    return c;
}

DriveController::Traction CarController::traction(const Controls& c) const {
    // The locked rear lets go: the car turns as far as it is steered and
    // slides on the way it was going.
    if (c.handbrake) return {handbrake_grip, false};
    return DriveController::traction(c);
}

float CarController::next_speed(const Controls& c, float v, float dt) const {
    if (!c.handbrake) return DriveController::next_speed(c, v, dt);
    return limited(move_towards(v, 0, handbrake_braking * dt), dt);
}

}  // namespace uw

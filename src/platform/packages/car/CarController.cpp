/*
 * Each physics step reads the forward speed back from the body, works out a new speed and steering
 * from the controls, and writes linear and angular velocity to the body. Taking the speed from the
 * body first lets collisions slow the car. The engine flag and player control gate all of this,
 * and start_engine() sets that flag after a delay unless set_engine_running() steps in meanwhile.
 */
#include "platform/packages/car/CarController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"

namespace uw {

UW_DESCRIBE(CarController, Component) {
    d.field("run_engine_at_start", &CarController::run_engine_at_start)
        .field("max_speed", &CarController::max_speed)
        .field("max_reverse_speed", &CarController::max_reverse_speed)
        .field("acceleration", &CarController::acceleration)
        .field("braking", &CarController::braking)
        .field("handbrake_braking", &CarController::handbrake_braking)
        .field("coasting", &CarController::coasting)
        .field("drag", &CarController::drag)
        .field("wheelbase", &CarController::wheelbase)
        .field("max_steer_angle", &CarController::max_steer_angle)
        .field("top_speed_steer_angle", &CarController::top_speed_steer_angle)
        .field("steer_rate", &CarController::steer_rate)
        .field("engine_start_time", &CarController::engine_start_time)
        .field("gear_count", &CarController::gear_count)
        .field("throttle_button", &CarController::throttle_button)
        .field("brake_button", &CarController::brake_button)
        .field("left_button", &CarController::left_button)
        .field("right_button", &CarController::right_button)
        .field("handbrake_button", &CarController::handbrake_button)
        .property<bool>(
            "player_control", [](CarController& c) { return c.player_control(); },
            [](CarController& c, bool on) { c.set_player_control(on); })
        .property<bool>(
            "engine_running", [](CarController& c) { return c.engine_running(); },
            [](CarController& c, bool on) { c.set_engine_running(on); })
        .property<bool>("engine_starting", [](CarController& c) { return c.engine_starting(); })
        .property<float>("speed", [](CarController& c) { return c.speed(); })
        .property<std::string>("gear", [](CarController& c) { return c.gear(); })
        .seq("StartEngine", &CarController::start_engine);
}

namespace {
constexpr float kKmhPerMetrePerSecond = 3.6f;
// Below this the car counts as standing: the brake pedal reverses from here.
constexpr float kStandstill = 0.1f;

float pedal(const Input& in, std::string_view button) { return in.button_held(button) ? 1.0f : 0.0f; }

// Drops the vertical part so that a pitched car still gets a full-length direction along the
// ground. A car pointing almost straight up or down has no such direction and falls back to the
// world's forward, which avoids normalizing a near-zero vector.
Vec3 flat_forward(const Transform& t) {
    Vec3 f = t.forward();
    f.y = 0;
    return f.sqr_length() > 1e-8f ? f.normalized() : Vec3::forward();
}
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

float CarController::speed_kmh() const { return std::fabs(speed_) * kKmhPerMetrePerSecond; }

// Splits the forward speed range into equal gears. With a top speed of 25 and 5 gears, a speed of
// 12 is a share of 0.48, giving 1 + 2 = gear 3; at 25 the sum is 6 and is clamped to 5.
std::string CarController::gear() const {
    if (!engine_running_) return "N";
    if (speed_ < -kStandstill) return "R";
    const int32_t gears = std::max(1, gear_count);
    const float share = max_speed > 0 ? std::fabs(speed_) / max_speed : 0.0f;
    return std::to_string(std::clamp(1 + static_cast<int32_t>(share * float(gears)), 1, gears));
}

void CarController::on_start() {
    // Sets the flag directly, so there is no start-up delay here.
    if (run_engine_at_start) engine_running_ = true;
}

CarController::Controls CarController::read_controls() const {
    const Input& in = engine().service<Input>();
    Controls c;
    const float vertical = in.axis(Input::kVertical);
    // The vertical axis is split by sign into throttle and brake, and the buttons add to it. The
    // clamp keeps axis plus button from exceeding a full pedal.
    c.throttle = clamp01(std::max(0.0f, vertical) + pedal(in, throttle_button));
    c.brake = clamp01(std::max(0.0f, -vertical) + pedal(in, brake_button));
    c.steer =
        clamp(in.axis(Input::kHorizontal) + pedal(in, right_button) - pedal(in, left_button), -1.0f, 1.0f);
    c.handbrake = in.button_held(handbrake_button);
    return c;
}

float CarController::next_speed(const Controls& c, float dt) const {
    float v = speed_;
    const float pedal_in = c.throttle - c.brake;  // forward minus back
    if (c.handbrake) {
        v = move_towards(v, 0, handbrake_braking * dt);
    } else if (pedal_in > 0) {
        v = v < -kStandstill ? move_towards(v, 0, braking * pedal_in * dt) : v + acceleration * pedal_in * dt;
    } else if (pedal_in < 0) {
        // Back on the pedals brakes a moving car and reverses a standing one.
        v = v > kStandstill ? move_towards(v, 0, braking * -pedal_in * dt) : v + acceleration * pedal_in * dt;
    } else {
        v = move_towards(v, 0, coasting * dt);
    }
    // The share is capped at 1, so a long step or a large drag can stop the car but not reverse
    // it.
    v -= v * std::clamp(drag * dt, 0.0f, 1.0f);
    // Negative limits count as 0, which keeps the lower bound from passing the upper one.
    return clamp(v, -std::max(0.0f, max_reverse_speed), std::max(0.0f, max_speed));
}

// Keeps the vertical velocity, so a car held in the air still falls.
void CarController::hold_still(Rigidbody& body) {
    body.velocity = {0, body.velocity.y, 0};
    body.angular_velocity = {};
    speed_ = 0;
}

void CarController::on_physics_step() {
    Rigidbody* body = game_object().get_component<Rigidbody>();
    if (!body) {
        // Logged once per component, not at every step.
        if (!warned_no_body_) log_error(Engine::describe(this) + ": no Rigidbody to drive");
        warned_no_body_ = true;
        return;
    }
    // Returns before any velocity is written, so the body is left as it is.
    if (!body->is_active_and_enabled() || body->is_kinematic) {
        speed_ = 0;
        return;
    }
    const Vec3 forward = flat_forward(transform());
    // What the world left of last step's speed: a wall or a car in the way
    // has taken its share.
    speed_ = dot(body->velocity, forward);
    if (!engine_running_ || !player_control_) {
        steer_ = 0;
        hold_still(*body);
        return;
    }
    const float dt = engine().delta_time();
    const Controls c = read_controls();
    speed_ = next_speed(c, dt);
    // At a rate of 4 the steering goes from centre to full lock in 0.25 s.
    steer_ = move_towards(steer_, c.steer, std::max(0.0f, steer_rate) * dt);

    const float share = max_speed > 0 ? clamp01(std::fabs(speed_) / max_speed) : 0.0f;
    const float angle = steer_ * lerp(max_steer_angle, top_speed_steer_angle, share);
    // Turns like a single-track vehicle: speed times the tangent of the wheel angle, over the
    // wheelbase. At 10 of 25 m/s and full lock the angle is 35 - 27 * 0.4 = 24.2 degrees, so a
    // wheelbase of 2.6 gives about 99 degrees per second. A standing car does not turn, and
    // reversing flips the direction. The 80 degree clamp keeps the tangent from blowing up near
    // 90.
    const float yaw_rate =
        wheelbase > 0 ? speed_ * std::tan(clamp(angle, -80.0f, 80.0f) * kDegToRad) / wheelbase * kRadToDeg
                      : 0;
    // Rebuilding the velocity from the forward direction removes sideways slide, while the
    // vertical part stays with the physics.
    body->velocity = forward * speed_ + Vec3{0, body->velocity.y, 0};
    body->angular_velocity = {0, yaw_rate, 0};
}

}  // namespace uw

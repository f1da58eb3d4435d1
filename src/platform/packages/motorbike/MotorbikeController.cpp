/*
 * Each physics step reads the speed back from the body, applies the pedals, moves the bars, and
 * derives first the turn rate and then the lean from the result. The order matters, since each
 * value feeds the next. Only the forward speed and the turn rate are written to the body; the lean
 * goes to the pivot alone.
 */
#include "platform/packages/motorbike/MotorbikeController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"

namespace uw {

UW_DESCRIBE(MotorbikeController, Component) {
    d.field("max_speed", &MotorbikeController::max_speed)
        .field("max_reverse_speed", &MotorbikeController::max_reverse_speed)
        .field("acceleration", &MotorbikeController::acceleration)
        .field("braking", &MotorbikeController::braking)
        .field("coasting", &MotorbikeController::coasting)
        .field("drag", &MotorbikeController::drag)
        .field("wheelbase", &MotorbikeController::wheelbase)
        .field("max_steer_angle", &MotorbikeController::max_steer_angle)
        .field("top_speed_steer_angle", &MotorbikeController::top_speed_steer_angle)
        .field("steer_rate", &MotorbikeController::steer_rate)
        .field("max_lean_angle", &MotorbikeController::max_lean_angle)
        .field("lean_rate", &MotorbikeController::lean_rate)
        .field("lean_pivot", &MotorbikeController::lean_pivot)
        .field("throttle_button", &MotorbikeController::throttle_button)
        .field("brake_button", &MotorbikeController::brake_button)
        .field("left_button", &MotorbikeController::left_button)
        .field("right_button", &MotorbikeController::right_button)
        .property<float>("speed", [](MotorbikeController& c) { return c.speed(); })
        .property<float>("lean_angle", [](MotorbikeController& c) { return c.lean_angle(); });
}

namespace {
constexpr float kGravity = 9.81f;  // what the lean balances against, metres per second squared
constexpr float kStandstill = 0.1f;

float pedal(const Input& in, std::string_view button) { return in.button_held(button) ? 1.0f : 0.0f; }

// A bike pointing straight up or down leaves nothing to normalise once flattened, so world forward
// is used instead.
Vec3 flat_forward(const Transform& t) {
    Vec3 f = t.forward();
    f.y = 0;
    return f.sqr_length() > 1e-8f ? f.normalized() : Vec3::forward();
}
}  // namespace

// Nobody rides a motorbike until the game puts a rider on it.
MotorbikeController::MotorbikeController() { set_enabled(false); }

// Throttle and brake offset each other, and what remains either brakes or accelerates. Against the
// motion it brakes towards zero without crossing it; within kStandstill of rest it accelerates,
// which is how the brake becomes reverse. Full brake at 10 for 0.02 seconds takes off 0.28, and
// drag then leaves about 9.716.
float MotorbikeController::next_speed(float throttle, float brake, float dt) const {
    float v = speed_;
    const float pedal_in = throttle - brake;
    if (pedal_in > 0)
        v = v < -kStandstill ? move_towards(v, 0, braking * pedal_in * dt) : v + acceleration * pedal_in * dt;
    else if (pedal_in < 0)
        v = v > kStandstill ? move_towards(v, 0, braking * -pedal_in * dt) : v + acceleration * pedal_in * dt;
    else
        v = move_towards(v, 0, coasting * dt);
    // The clamp lets a large drag or a long step stop the bike at most, not throw it backwards.
    v -= v * std::clamp(drag * dt, 0.0f, 1.0f);
    return clamp(v, -std::max(0.0f, max_reverse_speed), std::max(0.0f, max_speed));
}

void MotorbikeController::show_lean() {
    if (GameObject* pivot = lean_pivot.get())
        pivot->transform().set_local_rotation(Quat::from_euler(0, 0, -lean_));
}

void MotorbikeController::on_disable() {
    // The rider got off: the bike stays where it was left, upright.
    speed_ = steer_ = lean_ = 0;
    // Has to follow the reset of lean_, which the pivot's angle is taken from.
    show_lean();
    if (Rigidbody* body = game_object().get_component<Rigidbody>(); body && !body->is_kinematic) {
        body->velocity = {0, body->velocity.y, 0};
        body->angular_velocity = {};
    }
}

void MotorbikeController::on_physics_step() {
    Rigidbody* body = game_object().get_component<Rigidbody>();
    if (!body) {
        // Logged once per controller, since this would otherwise repeat in every physics step.
        if (!warned_no_body_) log_error(Engine::describe(this) + ": no Rigidbody to drive");
        warned_no_body_ = true;
        return;
    }
    if (!body->is_active_and_enabled() || body->is_kinematic) {
        speed_ = 0;
        return;
    }
    const float dt = engine().delta_time();
    const Input& in = engine().service<Input>();
    const float vertical = in.axis(Input::kVertical);
    // Axis and button add up but are capped at 1, so using both gives no more than full throttle.
    const float throttle = clamp01(std::max(0.0f, vertical) + pedal(in, throttle_button));
    const float brake = clamp01(std::max(0.0f, -vertical) + pedal(in, brake_button));
    const float steer =
        clamp(in.axis(Input::kHorizontal) + pedal(in, right_button) - pedal(in, left_button), -1.0f, 1.0f);

    const Vec3 forward = flat_forward(transform());
    // What the world left of last step's speed counts: a wall takes it all.
    speed_ = dot(body->velocity, forward);
    speed_ = next_speed(throttle, brake, dt);
    steer_ = move_towards(steer_, steer, std::max(0.0f, steer_rate) * dt);
    // The lock narrows with speed: at 16 of 32, full bars give 17.5 degrees, halfway between 30
    // and 5.
    const float share = max_speed > 0 ? clamp01(std::fabs(speed_) / max_speed) : 0.0f;
    // The limit stays short of 90 degrees, where the tangent below would run away and then change
    // sign.
    const float angle = clamp(steer_ * lerp(max_steer_angle, top_speed_steer_angle, share), -80.0f, 80.0f);
    const float yaw_rate = wheelbase > 0 ? speed_ * std::tan(angle * kDegToRad) / wheelbase : 0;  // radians

    // Leaning as far as the turn's pull asks keeps a rider balanced.
    const float wanted_lean =
        clamp(std::atan(speed_ * yaw_rate / kGravity) * kRadToDeg, -max_lean_angle, max_lean_angle);
    const float k = lean_rate > 0 ? 1.0f - std::exp(-lean_rate * dt) : 1.0f;
    lean_ += (wanted_lean - lean_) * k;
    show_lean();

    // Rebuilding the velocity from the heading discards sideways sliding, while the vertical part
    // passes through so that falling stays with the physics.
    body->velocity = forward * speed_ + Vec3{0, body->velocity.y, 0};
    body->angular_velocity = {0, yaw_rate * kRadToDeg, 0};
}

}  // namespace uw

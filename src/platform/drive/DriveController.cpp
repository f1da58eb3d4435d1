#include "platform/drive/DriveController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"

namespace uw {

UW_DESCRIBE(DriveController, Component) {
    d.field("max_speed", &DriveController::max_speed)
        .field("max_reverse_speed", &DriveController::max_reverse_speed)
        .field("acceleration", &DriveController::acceleration)
        .field("braking", &DriveController::braking)
        .field("coasting", &DriveController::coasting)
        .field("drag", &DriveController::drag)
        .field("wheelbase", &DriveController::wheelbase)
        .field("max_steer_angle", &DriveController::max_steer_angle)
        .field("top_speed_steer_angle", &DriveController::top_speed_steer_angle)
        .field("steer_rate", &DriveController::steer_rate)
        .field("centre_rate", &DriveController::centre_rate)
        .field("grip", &DriveController::grip)
        .field("crawl_speed", &DriveController::crawl_speed)
        .field("throttle_button", &DriveController::throttle_button)
        .field("brake_button", &DriveController::brake_button)
        .field("left_button", &DriveController::left_button)
        .field("right_button", &DriveController::right_button)
        .property<float>("speed", [](DriveController& c) { return c.speed(); })
        .property<float>("turn_rate", [](DriveController& c) { return c.turn_rate(); })
        .property<float>("slide", [](DriveController& c) { return c.slide(); })
        .property<int32_t>("bumps", [](DriveController& c) { return c.bumps(); });
}

namespace {
constexpr float kKmhPerMetrePerSecond = 3.6f;
// Below this it counts as standing: the brake pedal reverses from here.
constexpr float kStandstill = 0.1f;
// Across the ground, metres per second of the motion set that a step may
// lose to rounding before it counts as something in the way.
constexpr float kBump = 0.05f;

float pedal(const Input& in, std::string_view button) { return in.button_held(button) ? 1.0f : 0.0f; }

Vec3 flat_forward(const Transform& t) {
    Vec3 f = t.forward();
    f.y = 0;
    return f.sqr_length() > 1e-8f ? f.normalized() : Vec3::forward();
}

// A quarter turn to the right of a flat heading.
Vec3 right_of(Vec3 forward) { return {forward.z, 0, -forward.x}; }
}  // namespace

float DriveController::speed_kmh() const { return std::fabs(speed_) * kKmhPerMetrePerSecond; }

DriveController::Controls DriveController::read_controls() const {
    const Input& in = engine().service<Input>();
    Controls c;
    const float vertical = in.axis(Input::kVertical);
    c.throttle = clamp01(std::max(0.0f, vertical) + pedal(in, throttle_button));
    c.brake = clamp01(std::max(0.0f, -vertical) + pedal(in, brake_button));
    c.steer =
        clamp(in.axis(Input::kHorizontal) + pedal(in, right_button) - pedal(in, left_button), -1.0f, 1.0f);
    return c;
}

float DriveController::limited(float v, float dt) const {
    v -= v * std::clamp(drag * dt, 0.0f, 1.0f);
    return clamp(v, -std::max(0.0f, max_reverse_speed), std::max(0.0f, max_speed));
}

float DriveController::next_speed(const Controls& c, float v, float dt) const {
    const float pedal_in = c.throttle - c.brake;  // forward minus back
    if (pedal_in > 0) {
        v = v < -kStandstill ? move_towards(v, 0, braking * pedal_in * dt) : v + acceleration * pedal_in * dt;
    } else if (pedal_in < 0) {
        // Back on the pedals brakes a moving vehicle and reverses a standing one.
        v = v > kStandstill ? move_towards(v, 0, braking * -pedal_in * dt) : v + acceleration * pedal_in * dt;
    } else {
        v = move_towards(v, 0, coasting * dt);
    }
    return limited(v, dt);
}

float DriveController::steer_towards(float hand, float dt) const {
    // Letting go, or turning the other way, the wheel comes back quicker
    // than it goes out: a touch of the steering is over soon after.
    const bool outward = std::fabs(hand) > std::fabs(steer_) && hand * steer_ >= 0;
    const float rate = outward ? steer_rate : std::max(steer_rate, centre_rate);
    return move_towards(steer_, hand, std::max(0.0f, rate) * dt);
}

// Radians per second it turns at forward speed `v`.
float DriveController::turning(const Controls& c, float v, float sideways, bool limits) const {
    if (!(wheelbase > 0)) return 0;
    const float share = max_speed > 0 ? clamp01(std::fabs(v) / max_speed) : 0.0f;
    const float lock = clamp(steer_ * lerp(max_steer_angle, top_speed_steer_angle, share), -80.0f, 80.0f);
    float rolling = v;
    // On a pedal that drives it the way it goes, it turns at a walk at
    // least: nosing away from a wall, pulling out of a standstill.
    const float pedal_in = c.throttle - c.brake;
    if (pedal_in * v > 0 && std::fabs(v) < crawl_speed)
        rolling = std::copysign(std::max(std::fabs(v), crawl_speed * std::fabs(pedal_in)), v);
    float rate = rolling * std::tan(lock * kDegToRad) / wheelbase;
    if (limits) {
        // No faster than the grip holds the turn: v × rate is the pull.
        const float most = std::max(0.0f, sideways) / std::max(std::fabs(v), kStandstill);
        rate = clamp(rate, -most, most);
    }
    return rate;
}

void DriveController::stand_still(Rigidbody& body) {
    body.velocity = {0, body.velocity.y, 0};
    body.angular_velocity = {};
    stand_still();
}

void DriveController::stand_still() {
    speed_ = steer_ = turn_rate_ = slide_ = 0;
    driven_ = blocked_ = false;
}

void DriveController::count_bump(const Rigidbody& body) {
    const Vec3 taken = body.velocity - motion_;
    const bool blocked = driven_ && taken.x * taken.x + taken.z * taken.z > kBump * kBump;
    if (blocked && !blocked_) ++bumps_;
    blocked_ = blocked;
}

void DriveController::on_physics_step() {
    Rigidbody* body = game_object().get_component<Rigidbody>();
    if (!body) {
        if (!warned_no_body_) log_error(Engine::describe(this) + ": no Rigidbody to drive");
        warned_no_body_ = true;
        return;
    }
    if (!body->is_active_and_enabled() || body->is_kinematic) {
        stand_still();
        return;
    }
    if (!under_control()) {
        stand_still(*body);
        return;
    }
    count_bump(*body);
    const float dt = engine().delta_time();
    const Controls c = read_controls();
    const Traction grip_now = traction(c);
    // What the world left of last step's motion, along the heading and
    // across it.
    const Vec3 forward = flat_forward(transform());
    const Vec3 right = right_of(forward);
    speed_ = next_speed(c, dot(body->velocity, forward), dt);
    slide_ = move_towards(dot(body->velocity, right), 0, std::max(0.0f, grip_now.sideways) * dt);
    steer_ = steer_towards(c.steer, dt);
    const float rate = turning(c, speed_, grip_now.sideways, grip_now.limits_turn);
    turn_rate_ = rate * kRadToDeg;
    body->velocity = forward * speed_ + right * slide_ + Vec3{0, body->velocity.y, 0};
    body->angular_velocity = {0, turn_rate_, 0};
    motion_ = body->velocity;
    driven_ = true;
    driven(dt);
}

}  // namespace uw

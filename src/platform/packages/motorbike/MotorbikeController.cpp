#include "platform/packages/motorbike/MotorbikeController.h"

#include <cmath>

#include "platform/physics/Rigidbody.h"

namespace uw {

UW_DESCRIBE(MotorbikeController, DriveController) {
    d.field("max_lean_angle", &MotorbikeController::max_lean_angle)
        .field("lean_rate", &MotorbikeController::lean_rate)
        .field("lean_pivot", &MotorbikeController::lean_pivot)
        .property<float>("lean_angle", [](MotorbikeController& c) { return c.lean_angle(); });
}

namespace {
constexpr float kGravity = 9.81f;  // what the lean balances against, metres per second squared
}  // namespace

MotorbikeController::MotorbikeController() {
    max_speed = 32;
    max_reverse_speed = 3;
    acceleration = 9;
    braking = 14;
    wheelbase = 1.45f;
    max_steer_angle = 30;
    top_speed_steer_angle = 5;
    steer_rate = 1.1f;
    centre_rate = 12;
    // Its tyres hold a little more across than a car's, leaning into the turn.
    grip = 10.8f;
    crawl_speed = 2.5f;
    // Nobody rides a motorbike until the game puts a rider on it.
    set_enabled(false);
}

void MotorbikeController::show_lean() {
    if (GameObject* pivot = lean_pivot.get())
        pivot->transform().set_local_rotation(Quat::from_euler(0, 0, -lean_));
}

void MotorbikeController::on_disable() {
    // The rider got off: the bike stays where it was left, upright.
    lean_ = 0;
    show_lean();
    if (Rigidbody* body = game_object().get_component<Rigidbody>(); body && !body->is_kinematic)
        stand_still(*body);
    else
        stand_still();
}

void MotorbikeController::driven(float dt) {
    // Leaning as far as the turn's pull asks keeps a rider balanced.
    const float pull = speed() * turn_rate() * kDegToRad;
    const float wanted = clamp(std::atan(pull / kGravity) * kRadToDeg, -max_lean_angle, max_lean_angle);
    const float k = lean_rate > 0 ? 1.0f - std::exp(-lean_rate * dt) : 1.0f;
    lean_ += (wanted - lean_) * k;
    show_lean();
}

}  // namespace uw

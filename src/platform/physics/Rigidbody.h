#pragma once
// A physics body: moved by its velocity and gravity, or kinematic (moved
// only by whoever sets its pose). Its colliders are the ones on its object
// and below it that have no nearer body.

#include "platform/math/Math.h"
#include "platform/reflect/Describe.h"

namespace uw {

class Rigidbody : public Component {
    UW_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;
    float drag = 0.0f;  // fraction of the velocity lost per second
    bool use_gravity = true;
    bool is_kinematic = false;
    Vec3 velocity{};
    Vec3 angular_velocity{};  // degrees per second about each world axis

    // A force applied over the next physics step, and an instant push.
    void add_force(Vec3 force) { pending_force_ += force; }
    void add_impulse(Vec3 impulse);
    // Kinematic bodies are placed, not pushed.
    void move_position(Vec3 world);
    void move_rotation(Quat world);

    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;
    Vec3 pending_force_{};
    Vec3 velocity_before_{};  // at the start of the current step
};

}  // namespace uw

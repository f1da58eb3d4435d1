#pragma once
// A physics body. A dynamic one is moved by the physics step: by its
// velocity, after gravity, forces and drag, swept so that it stops at the
// first solid it touches and slides on along it. A kinematic one is not
// moved by the step at all: whoever sets its pose places it, and it meets
// triggers where it is placed (see PhysicsWorld.h for what each reports).
// Its colliders are the ones on its object and below it that have no
// nearer body.

#include <cstdint>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/math/Math.h"

namespace uw {

class Rigidbody : public Component {
    UW_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;  // kilograms
    float drag = 0.0f;  // fraction of the velocity lost per second
    bool use_gravity = true;
    bool is_kinematic = false;
    Vec3 velocity{};          // metres per second
    Vec3 angular_velocity{};  // degrees per second about each world axis

    // A force (newtons) applied over the next physics step, and an instant
    // push (newton seconds).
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
    Vec3 velocity_before_{};     // at the start of the current step
    std::vector<uint32_t> own_;  // the world's indices of its colliders, this step
    int32_t world_slot_ = -1;    // its place in the world's list of bodies
};

}  // namespace uw

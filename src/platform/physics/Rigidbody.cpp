#include "platform/physics/Rigidbody.h"

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace uw {

UW_DESCRIBE(Rigidbody, Component) {
    d.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("use_gravity", &Rigidbody::use_gravity)
        .field("is_kinematic", &Rigidbody::is_kinematic)
        .field("velocity", &Rigidbody::velocity)
        .field("angular_velocity", &Rigidbody::angular_velocity);
}

void Rigidbody::add_impulse(Vec3 impulse) {
    // Dividing by a mass of zero or less would give an endless or backward push; 10 newton seconds
    // on 2 kilograms add 5 metres per second at once.
    if (is_kinematic || mass <= 0) return;
    velocity += impulse / mass;
}

void Rigidbody::move_position(Vec3 world) { transform().set_position(world); }
void Rigidbody::move_rotation(Quat world) { transform().set_rotation(world); }

void Rigidbody::on_enable() { engine().service<PhysicsWorld>().add_body(*this); }

void Rigidbody::on_disable() {
    if (PhysicsWorld* w = PhysicsWorld::find()) w->remove_body(*this);
}

}  // namespace uw

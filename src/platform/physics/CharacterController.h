#pragma once
// The capsule mover of characters: moves by a displacement, swept through
// the world so that no solid is passed however long the move, and slides
// along what is in its way. It climbs what is no higher than its step
// offset, walks up and stands still on ground no steeper than its slope
// limit, and slides down what is steeper. It stays upright whatever its
// object's rotation, and it is itself a solid collider that triggers see
// (the colliders on its own object and below it are part of the same
// character and never block it).

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace uw {

class CharacterController : public Collider {
    UW_COMPONENT(CharacterController)
public:
    CharacterController() { center = {0, 1, 0}; }  // feet at the object's origin

    float radius = 0.5f;        // metres
    float height = 2.0f;        // metres, end to end
    float slope_limit = 45.0f;  // steepest ground, in degrees, that counts as standing on
    float step_offset = 0.3f;   // metres: the highest step it walks up onto

    // Moves by `displacement` (no gravity of its own) and returns the sides
    // that touched something on the way.
    uint8_t move(Vec3 displacement);
    bool is_grounded() const { return (flags_ & kCollidedBelow) != 0; }
    uint8_t collision_flags() const { return flags_; }
    // The speed of the last move, metres per second.
    Vec3 velocity() const { return velocity_; }

    geom::Shape shape_at(const WorldPose& pose) const override;
    ShapeKey shape_key() const override { return {center.x, center.y, center.z, radius, height, 0, 0, 0}; }

private:
    friend class PhysicsWorld;
    uint8_t flags_ = kCollidedNone;
    Vec3 velocity_{};
};

}  // namespace uw

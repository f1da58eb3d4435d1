#pragma once
// The base of every collider: a shape on a scene object that the physics
// world sees while the collider is enabled on an active object.
//
// A trigger reports what enters and leaves it; a solid collider blocks
// character controllers and bodies and reports collisions with dynamic
// bodies (PhysicsWorld.h says who meets whom). A collider belongs to the
// nearest physics body on its object or an ancestor, so a body's colliders
// may sit on its children. Sizes are in metres, in the object's own space.

#include <array>
#include <cstdint>

#include "platform/core/Describe.h"
#include "platform/math/Geometry.h"

namespace uw {

class Rigidbody;
struct RaycastHit;

// The world pose a collider's shape is built from.
struct WorldPose {
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
    static WorldPose of(const Transform& t);
    Vec3 point(Vec3 local) const { return position + rotation * uw::scale(local, scale); }
    bool operator==(const WorldPose&) const = default;
};

class Collider : public Component {
    UW_COMPONENT(Collider)
public:
    bool is_trigger = false;
    Vec3 center{};  // in the object's own space

    // The shape as it stands in the world now.
    geom::Shape world_shape() const { return shape_at(WorldPose::of(transform())); }
    virtual geom::Shape shape_at(const WorldPose& pose) const = 0;
    // What the shape is made of besides the pose: the world rebuilds a
    // shape only when this or the pose has changed.
    using ShapeKey = std::array<float, 8>;
    virtual ShapeKey shape_key() const = 0;
    geom::Aabb bounds() const { return geom::bounds(world_shape()); }
    // The point of the collider nearest to `p` (p itself when inside).
    Vec3 closest_point(Vec3 p) const { return geom::closest_point(world_shape(), p); }
    // This collider alone, whatever the layers say.
    bool raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit& hit) const;

    // The body this collider moves with: the nearest enabled physics body
    // on its object or an ancestor.
    Rigidbody* attached_rigidbody() const;
    int layer() const { return game_object().layer(); }

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    friend class PhysicsWorld;
    int32_t proxy_ = -1;   // index in the world's table while registered
    uint64_t serial_ = 0;  // the world's stable number for this collider
};

}  // namespace uw

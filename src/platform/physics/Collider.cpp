#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace uw {

WorldPose WorldPose::of(const Transform& t) {
    WorldPose w;
    t.world_pose(w.position, w.rotation, w.scale);
    return w;
}

UW_DESCRIBE(Collider, Component) {
    d.field("is_trigger", &Collider::is_trigger).field("center", &Collider::center);
}

bool Collider::raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit& hit) const {
    const Vec3 dir = direction.normalized();
    // A unit vector has squared length 1, so less than half means the direction was too short to
    // normalize.
    if (dir.sqr_length() < 0.5f) return false;
    float t;
    Vec3 n;
    if (!geom::raycast(world_shape(), origin, dir, max_distance, t, n)) return false;
    // The hit holds a mutable reference, hence the cast; on a miss `hit` keeps its old contents.
    hit.collider = const_cast<Collider*>(this);
    hit.distance = t;
    hit.point = origin + dir * t;
    hit.normal = n;
    return true;
}

// Walks up from the collider's own object on every call, so reparenting or disabling a body shows
// at once. A disabled body is passed over and one further up may be found instead.
Rigidbody* Collider::attached_rigidbody() const {
    for (const GameObject* o = &game_object(); o; o = o->parent())
        for (Rigidbody* b : o->get_components<Rigidbody>())
            if (b->is_active_and_enabled()) return b;
    return nullptr;
}

void Collider::on_enable() { engine().service<PhysicsWorld>().add_collider(*this); }

void Collider::on_disable() {
    if (PhysicsWorld* w = PhysicsWorld::find()) w->remove_collider(*this);
}

void Collider::on_destroy() {
    if (PhysicsWorld* w = PhysicsWorld::find()) {
        // If on_disable has already run this is a second removal, so remove_collider has to accept
        // a collider that is not registered.
        w->remove_collider(*this);
        w->forget_collider(*this);
    }
}

namespace {
float max_abs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
Vec3 abs3(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

UW_DESCRIBE(SphereCollider, Collider) { d.field("radius", &SphereCollider::radius); }

geom::Shape SphereCollider::shape_at(const WorldPose& pose) const {
    // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, -3, 2) becomes
    // 1.5.
    const float s = std::max(std::fabs(pose.scale.x), max_abs(pose.scale.y, pose.scale.z));
    return geom::Shape::sphere(pose.point(center), radius * s);
}

UW_DESCRIBE(BoxCollider, Collider) { d.field("size", &BoxCollider::size); }

geom::Shape BoxCollider::shape_at(const WorldPose& pose) const {
    // A mirrored scale would make the half extents negative: size 2 at scale -3 gives 3 after
    // abs3.
    return geom::Shape::box(pose.point(center), pose.rotation, abs3(uw::scale(size, pose.scale)) * 0.5f);
}

UW_DESCRIBE(CapsuleCollider, Collider) {
    d.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

geom::Shape CapsuleCollider::shape_at(const WorldPose& pose) const {
    // Out-of-range directions fall to the nearest axis, so 7 means z.
    const int k = std::clamp(direction, 0, 2);
    const Vec3 s = pose.scale;
    const float along = k == 0 ? std::fabs(s.x) : (k == 1 ? std::fabs(s.y) : std::fabs(s.z));
    // The thickness follows the larger of the two scales across the axis, keeping the section
    // round.
    const float across = k == 0 ? max_abs(s.y, s.z) : (k == 1 ? max_abs(s.x, s.z) : max_abs(s.x, s.y));
    const float r = radius * across;
    // The caps count toward the height: radius 0.5 and height 2, scaled by 3 along the axis only,
    // give 2.5, so 6 from end to end.
    const float half = std::max(0.0f, height * along * 0.5f - r);
    const Vec3 axis = pose.rotation * (k == 0 ? Vec3::right() : (k == 1 ? Vec3::up() : Vec3::forward()));
    const Vec3 c = pose.point(center);
    return geom::Shape::capsule(c - axis * half, c + axis * half, r);
}

// ---- what the world reports

GameObject* RaycastHit::game_object() const {
    // The reference may no longer resolve when the hit is read, and the answer is then null.
    Collider* c = collider.get();
    return c ? &c->game_object() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attached_rigidbody() : nullptr;
}

GameObject* Collision::game_object() const {
    Collider* c = collider.get();
    return c ? &c->game_object() : nullptr;
}

}  // namespace uw

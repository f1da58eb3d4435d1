#pragma once
// Shape math of the physics world: world-space spheres, capsules and
// oriented boxes, their bounds, contacts and ray hits.
//
// Every shape is a core (a point, a segment or a box) grown by a radius, so
// most tests reduce to the distance between two cores. Shapes are closed:
// touching counts as overlapping, and a ray that grazes a surface hits it.

#include <cstdint>

#include "platform/math/Math.h"

namespace uw::geom {

enum class ShapeKind : uint8_t { Sphere, Capsule, Box };

struct Shape {
    ShapeKind kind = ShapeKind::Sphere;
    // Sphere: a == b == centre. Capsule: the ends of the core segment.
    // Box: a is the centre.
    Vec3 a{}, b{};
    float radius = 0;
    Quat rotation{};  // box only
    Vec3 half{};      // box only: half extents along its own axes

    static Shape sphere(Vec3 c, float r) { return {ShapeKind::Sphere, c, c, r, {}, {}}; }
    static Shape capsule(Vec3 p0, Vec3 p1, float r) { return {ShapeKind::Capsule, p0, p1, r, {}, {}}; }
    static Shape box(Vec3 c, Quat q, Vec3 h) { return {ShapeKind::Box, c, c, 0, q, h}; }
};

struct Aabb {
    Vec3 min{}, max{};
    bool overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    Aabb expanded(float d) const { return {min - Vec3{d, d, d}, max + Vec3{d, d, d}}; }
    Aabb merged(const Aabb& o) const { return {uw::min(min, o.min), uw::max(max, o.max)}; }
};

Aabb bounds(const Shape& s);

// How two shapes meet. `normal` points from b toward a (the way a must move
// to get out), `depth` is how far they interpenetrate (negative: the gap
// between them), `point` lies on b's surface.
struct Contact {
    Vec3 normal{0, 1, 0};
    float depth = 0;
    Vec3 point{};
};

// True when the shapes are no farther apart than `margin`; fills `out`.
bool contact(const Shape& a, const Shape& b, float margin, Contact& out);
inline bool overlap(const Shape& a, const Shape& b) {
    Contact c;
    return contact(a, b, 1e-6f, c);
}

// The first entry of the ray origin + t * dir (dir of unit length) into the
// shape with 0 <= t <= max_t. A ray that starts strictly inside the shape
// does not hit it; one that starts on its surface heading in hits at 0.
bool raycast(const Shape& s, Vec3 origin, Vec3 dir, float max_t, float& t, Vec3& normal);

Vec3 closest_point(const Shape& s, Vec3 p);
bool contains(const Shape& s, Vec3 p);

// Closest points of two segments (parameters s on p1-q1, t on p2-q2).
void closest_segments(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, float& s, float& t, Vec3& c1, Vec3& c2);
Vec3 closest_on_segment(Vec3 a, Vec3 b, Vec3 p);

}  // namespace uw::geom

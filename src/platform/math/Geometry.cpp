/*
 * Computes contacts, nearest points, bounds and ray hits for spheres, capsules and boxes. Round
 * shapes are a core segment a-b grown by a radius, so a sphere runs through the capsule code with
 * both ends equal; boxes are handled in their own frame, centred on the origin. contact() picks a
 * routine by the pair of kinds, and raycast() does so by the single kind. In a contact the normal
 * points from b towards a, the point belongs to b, and a negative depth is a gap no wider than the
 * margin.
 */
#include "platform/math/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace uw::geom {

namespace {

constexpr float kTiny = 1e-7f;

float axis_of(Vec3 v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }
Vec3 unit_axis(int k) { return k == 0 ? Vec3::right() : (k == 1 ? Vec3::up() : Vec3::forward()); }
void set_axis(Vec3& v, int k, float x) {
    if (k == 0)
        v.x = x;
    else if (k == 1)
        v.y = x;
    else
        v.z = x;
}

// A point already inside comes back unchanged, so its distance to the result is zero.
Vec3 clamp_to_box(Vec3 p, Vec3 h) {
    return {clamp(p.x, -h.x, h.x), clamp(p.y, -h.y, h.y), clamp(p.z, -h.z, h.z)};
}

// A direction at right angles to `v`, for the rare contact whose cores meet
// exactly and so give no direction of their own.
Vec3 any_perpendicular(Vec3 v) {
    // The cross product vanishes when v runs along up, and right then serves instead. v itself
    // must not be zero.
    Vec3 p = cross(v, Vec3::up());
    if (p.sqr_length() < kTiny) p = cross(v, Vec3::right());
    return p.normalized();
}

// Does the segment p0-p1 (box-local) touch the closed box of half extents h?
bool segment_touches_box(Vec3 p0, Vec3 p1, Vec3 h) {
    // t0..t1 is the part of the segment still inside the slabs tested so far. From x = -3 to 3
    // with half extent 1, the x slab leaves 1/3..2/3.
    float t0 = 0, t1 = 1;
    const Vec3 d = p1 - p0;
    for (int k = 0; k < 3; ++k) {
        const float o = axis_of(p0, k), dk = axis_of(d, k), hk = axis_of(h, k);
        // A segment parallel to the slab crosses neither plane: it is outside for its whole length
        // or not limited by this axis, and dividing by dk would fail.
        if (std::fabs(dk) < 1e-12f) {
            if (o < -hk || o > hk) return false;
            continue;
        }
        float a = (-hk - o) / dk, b = (hk - o) / dk;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        // The strict comparison lets a segment that only grazes a face or corner count as
        // touching.
        if (t0 > t1) return false;
    }
    return true;
}

// Core point or segment (box-local, p0..p1) inside the box: the shortest
// push along one of the box's faces that clears a core grown by `r`.
void push_out_of_box(Vec3 p0, Vec3 p1, Vec3 h, float r, Vec3& local_normal, float& depth, Vec3& local_point) {
    depth = std::numeric_limits<float>::max();
    for (int k = 0; k < 3; ++k) {
        const float lo = std::min(axis_of(p0, k), axis_of(p1, k));
        const float hi = std::max(axis_of(p0, k), axis_of(p1, k));
        const float hk = axis_of(h, k);
        // The far end of the core has to clear the face too. With hk 1, r 0.5 and a core from 0.2
        // to 0.6, up is 1.3 and down is 2.1, so the push is 1.3 along +k, which leaves the low end
        // at 1.5, exactly hk + r.
        const float up = hk + r - lo;    // move along +k
        const float down = hi + hk + r;  // move along -k
        if (up < depth) {
            depth = up;
            local_normal = unit_axis(k);
            // The core's midpoint, moved onto the chosen face, stands for the contact.
            local_point = (p0 + p1) * 0.5f;
            set_axis(local_point, k, hk);
        }
        if (down < depth) {
            depth = down;
            local_normal = -unit_axis(k);
            local_point = (p0 + p1) * 0.5f;
            set_axis(local_point, k, -hk);
        }
    }
}

// Closest points of a segment and a box it does not touch (box-local).
// The squared distance from p0 + t (p1 - p0) to the box is a sum over the
// axes of a quadratic that switches on where the point crosses a face
// plane; between those crossings it is one quadratic, minimised exactly.
void segment_box_closest(Vec3 p0, Vec3 p1, Vec3 h, Vec3& on_seg, Vec3& on_box) {
    const Vec3 d = p1 - p0;
    auto dist2 = [&](float t) {
        const Vec3 p = p0 + d * t;
        return (p - clamp_to_box(p, h)).sqr_length();
    };
    // Room for both ends plus two face crossings on each of three axes.
    float cuts[8];
    int n = 0;
    cuts[n++] = 0;
    for (int k = 0; k < 3; ++k) {
        const float dk = axis_of(d, k);
        if (std::fabs(dk) < 1e-12f) continue;
        for (float face : {-axis_of(h, k), axis_of(h, k)}) {
            const float t = (face - axis_of(p0, k)) / dk;
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    cuts[n++] = 1;
    for (int i = 1; i < n; ++i)  // at most eight: an insertion sort
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    float best_t = 0, best = dist2(0);
    for (int i = 0; i + 1 < n; ++i) {
        const float lo = cuts[i], hi = cuts[i + 1];
        if (hi <= lo) continue;
        // No face plane is crossed within the interval, so the midpoint tells which axes lie
        // outside the box for all of it. Axes inside add nothing to the distance.
        const Vec3 mid = p0 + d * ((lo + hi) * 0.5f);
        float A = 0, B = 0;
        for (int k = 0; k < 3; ++k) {
            const float m = axis_of(mid, k), hk = axis_of(h, k), dk = axis_of(d, k), ok = axis_of(p0, k);
            if (m > hk) {
                A += dk * dk;
                B += 2 * dk * (ok - hk);
            } else if (m < -hk) {
                A += dk * dk;
                B += 2 * dk * (ok + hk);
            }
        }
        // The minimum of A t^2 + B t + C is at -B / 2A, held to the interval. In the x-y plane,
        // from (3,0) to (0,3) against half extents 1, the middle interval has A = 18 and B = -18,
        // so t = 0.5 at (1.5,1.5). With A near zero the distance is constant here and either end
        // will do.
        const float t = A > 1e-12f ? clamp(-B / (2 * A), lo, hi) : hi;
        const float v = dist2(t);
        if (v < best) {
            best = v;
            best_t = t;
        }
    }
    on_seg = p0 + d * best_t;
    on_box = clamp_to_box(on_seg, h);
}

// Tests two round shapes by the distance between their core segments; depth is the radii's sum
// less that distance. With radii 0.5 and 0.5, a distance of 1.05 and a margin of 0.1, the contact
// is reported with depth -0.05.
bool core_vs_core(const Shape& a, const Shape& b, float margin, Contact& out) {
    float s, t;
    Vec3 pa, pb;
    closest_segments(a.a, a.b, b.a, b.b, s, t, pa, pb);
    const Vec3 delta = pa - pb;
    const float d = delta.length();
    const float sum = a.radius + b.radius;
    if (d > sum + margin) return false;
    if (d > kTiny) {
        out.normal = delta / d;
    } else {
        // Crossing cores give no direction, so the push goes sideways from whichever core has
        // length; two coinciding points fall back to up.
        const Vec3 axis = (a.b - a.a).sqr_length() > kTiny ? a.b - a.a : b.b - b.a;
        out.normal = axis.sqr_length() > kTiny ? any_perpendicular(axis) : Vec3::up();
    }
    out.depth = sum - d;
    out.point = pb + out.normal * b.radius;
    return true;
}

bool core_vs_box(const Shape& a, const Shape& box, float margin, Contact& out) {
    const Quat inv = box.rotation.inverse();
    const Vec3 p0 = inv * (a.a - box.a);
    const Vec3 p1 = inv * (a.b - box.a);
    Vec3 n_local, point_local;
    // Once the core reaches the box the closest distance is zero and has no direction, so the push
    // must come from the faces instead.
    if (segment_touches_box(p0, p1, box.half)) {
        push_out_of_box(p0, p1, box.half, a.radius, n_local, out.depth, point_local);
    } else {
        Vec3 on_seg, on_box;
        segment_box_closest(p0, p1, box.half, on_seg, on_box);
        const Vec3 delta = on_seg - on_box;
        const float d = delta.length();
        if (d > a.radius + margin) return false;
        n_local = d > kTiny ? delta / d : Vec3::up();
        out.depth = a.radius - d;
        point_local = on_box;
    }
    // The normal only turns back to world space; the point needs the box's centre added as well.
    out.normal = box.rotation * n_local;
    out.point = box.a + box.rotation * point_local;
    return true;
}

// Separating axis test over three face axes of each box and the nine cross products of their
// edges. One axis with a gap wider than the margin proves the boxes apart; otherwise the axis of
// least overlap becomes the normal.
bool box_vs_box(const Shape& a, const Shape& b, float margin, Contact& out) {
    const Vec3 ax[3] = {a.rotation * Vec3::right(), a.rotation * Vec3::up(), a.rotation * Vec3::forward()};
    const Vec3 bx[3] = {b.rotation * Vec3::right(), b.rotation * Vec3::up(), b.rotation * Vec3::forward()};
    const Vec3 ha = a.half, hb = b.half;
    const Vec3 between = a.a - b.a;
    float best = std::numeric_limits<float>::max();
    Vec3 best_axis = Vec3::up();
    auto test = [&](Vec3 l) {
        const float len = l.length();
        if (len < 1e-5f) return true;  // parallel edges give no axis
        l = l / len;
        // Half the length of each box's shadow on l. Two boxes with half shadows of 1 whose
        // centres are 1.5 apart along l overlap by 0.5.
        const float ra = std::fabs(dot(l, ax[0])) * ha.x + std::fabs(dot(l, ax[1])) * ha.y +
                         std::fabs(dot(l, ax[2])) * ha.z;
        const float rb = std::fabs(dot(l, bx[0])) * hb.x + std::fabs(dot(l, bx[1])) * hb.y +
                         std::fabs(dot(l, bx[2])) * hb.z;
        const float dist = dot(l, between);
        const float overlap = ra + rb - std::fabs(dist);
        if (overlap < -margin) return false;
        if (overlap < best) {
            best = overlap;
            // Flipped where needed so that it points from b to a.
            best_axis = dist >= 0 ? l : -l;
        }
        return true;
    };
    for (int i = 0; i < 3; ++i)
        if (!test(ax[i]) || !test(bx[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(cross(ax[i], bx[j]))) return false;
    out.normal = best_axis;
    out.depth = best;
    // If a's centre lies inside b, this is that centre itself.
    out.point = closest_point(b, a.a);
    return true;
}

}  // namespace

// Projects p onto the line and clamps to the ends. A segment of almost no length counts as the
// point a, which avoids dividing by zero.
Vec3 closest_on_segment(Vec3 a, Vec3 b, Vec3 p) {
    const Vec3 ab = b - a;
    const float len2 = ab.sqr_length();
    if (len2 < 1e-12f) return a;
    return a + ab * clamp01(dot(p - a, ab) / len2);
}

// Finds the parameters s and t, both in 0..1, and the points c1 and c2 they give. Segments shrunk
// to points are sorted out first because a and e are divisors further down.
void closest_segments(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, float& s, float& t, Vec3& c1, Vec3& c2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    constexpr float eps = 1e-12f;
    if (a <= eps && e <= eps) {
        s = t = 0;
    } else if (a <= eps) {
        s = 0;
        t = clamp01(f / e);
    } else {
        const float c = dot(d1, r);
        if (e <= eps) {
            t = 0;
            s = clamp01(-c / a);
        } else {
            const float b = dot(d1, d2);
            const float denom = a * e - b * b;
            // denom falls to zero for parallel segments, where many pairs are equally close; s = 0
            // is then as good a start as another. Scaling by a * e keeps the test independent of
            // the lengths.
            s = denom > eps * a * e ? clamp01((b * f - c * e) / denom) : 0.0f;
            // The best t for this s may fall off the second segment. It is then clamped to an end
            // and s solved again for that end, since the old s may no longer be nearest.
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = clamp01((b - c) / a);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

Aabb bounds(const Shape& s) {
    if (s.kind == ShapeKind::Box) {
        const Vec3 x = s.rotation * Vec3{s.half.x, 0, 0};
        const Vec3 y = s.rotation * Vec3{0, s.half.y, 0};
        const Vec3 z = s.rotation * Vec3{0, 0, s.half.z};
        // Adding absolute parts picks the farthest corner along each world axis. A box of half
        // extent 1 turned 45 degrees about z reaches about 1.414 in x and y.
        const Vec3 e{std::fabs(x.x) + std::fabs(y.x) + std::fabs(z.x),
                     std::fabs(x.y) + std::fabs(y.y) + std::fabs(z.y),
                     std::fabs(x.z) + std::fabs(y.z) + std::fabs(z.z)};
        return {s.a - e, s.a + e};
    }
    const Vec3 r{s.radius, s.radius, s.radius};
    return {uw::min(s.a, s.b) - r, uw::max(s.a, s.b) + r};
}

bool contact(const Shape& a, const Shape& b, float margin, Contact& out) {
    const bool a_box = a.kind == ShapeKind::Box, b_box = b.kind == ShapeKind::Box;
    if (!a_box && !b_box) return core_vs_core(a, b, margin, out);
    if (!a_box && b_box) return core_vs_box(a, b, margin, out);
    if (a_box && b_box) return box_vs_box(a, b, margin, out);
    // A box against a round shape: meet it from the round shape's side.
    if (!core_vs_box(b, a, margin, out)) return false;
    // The swapped call gave a normal from the box to the round shape and a point on the box.
    // Reversing the normal restores b towards a, and moving by depth along it carries the point to
    // the round shape's surface, so it belongs to b again.
    out.normal = -out.normal;
    out.point = out.point + out.normal * out.depth;
    return true;
}

// Points inside the shape are returned as they are, not moved to the surface.
Vec3 closest_point(const Shape& s, Vec3 p) {
    if (s.kind == ShapeKind::Box) {
        const Vec3 local = s.rotation.inverse() * (p - s.a);
        return s.a + s.rotation * clamp_to_box(local, s.half);
    }
    const Vec3 core = closest_on_segment(s.a, s.b, p);
    const Vec3 d = p - core;
    const float len = d.length();
    if (len <= s.radius) return p;
    return core + d * (s.radius / len);
}

bool contains(const Shape& s, Vec3 p) {
    if (s.kind == ShapeKind::Box) {
        const Vec3 l = s.rotation.inverse() * (p - s.a);
        return std::fabs(l.x) <= s.half.x && std::fabs(l.y) <= s.half.y && std::fabs(l.z) <= s.half.z;
    }
    return (p - closest_on_segment(s.a, s.b, p)).sqr_length() <= s.radius * s.radius;
}

namespace {

// Solves t^2 + 2bt + cc = 0 for the nearer root, which needs d of unit length. From x = -3 along
// +x at a unit sphere on the origin, b = -3, cc = 8 and disc = 1, so t = 2.
bool ray_sphere(Vec3 c, float r, Vec3 o, Vec3 d, float& t) {
    const Vec3 m = o - c;
    const float b = dot(m, d);
    const float cc = dot(m, m) - r * r;
    if (cc < 0) return false;           // starts inside
    if (cc > 0 && b > 0) return false;  // outside, heading away
    const float disc = b * b - cc;
    if (disc < 0) return false;
    // Rounding could put a start on the surface slightly below zero.
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// Takes the earliest entry into the side cylinder or either end sphere; for an origin outside, the
// first part entered is where the ray meets the capsule.
bool ray_capsule(const Shape& s, Vec3 o, Vec3 d, float& t, Vec3& n) {
    const Vec3 axis = s.b - s.a;
    const float len = axis.length();
    const float r = s.radius;
    if ((o - closest_on_segment(s.a, s.b, o)).sqr_length() < r * r) return false;  // starts inside
    bool hit = false;
    float best = std::numeric_limits<float>::max();
    if (len > kTiny) {
        const Vec3 u = axis / len;
        const Vec3 m = o - s.a;
        // Removing the parts along the axis turns the side into a circle test in the plane across
        // it.
        const Vec3 md = m - u * dot(m, u);
        const Vec3 dd = d - u * dot(d, u);
        const float A = dot(dd, dd), B = dot(md, dd), C = dot(md, md) - r * r;
        // Only an origin outside the infinite cylinder can enter through the
        // side; from inside it the way in is through an end cap.
        if (A > 1e-12f && C >= 0) {
            const float disc = B * B - A * C;
            if (disc >= 0) {
                const float tc = (-B - std::sqrt(disc)) / A;
                // The cylinder is infinite, so a hit beyond either end of the core is left to the
                // end spheres.
                const float along = dot(m + d * tc, u);
                if (tc >= 0 && along >= 0 && along <= len) {
                    best = tc;
                    hit = true;
                }
            }
        }
    }
    for (Vec3 c : {s.a, s.b}) {
        float ts;
        if (ray_sphere(c, r, o, d, ts) && ts < best) {
            best = ts;
            hit = true;
        }
    }
    if (!hit) return false;
    t = best;
    const Vec3 p = o + d * t;
    n = (p - closest_on_segment(s.a, s.b, p)).normalized();
    // A hit on the core itself, as with radius 0, has no outward direction; the normal then faces
    // back along the ray.
    if (n.sqr_length() < 0.5f) n = -d;
    return true;
}

bool ray_box(const Shape& s, Vec3 o_world, Vec3 d_world, float& t, Vec3& n) {
    // Rotation keeps lengths, so a t found in the box's frame also holds in the world.
    const Quat inv = s.rotation.inverse();
    const Vec3 o = inv * (o_world - s.a);
    const Vec3 d = inv * d_world;
    float t_near = -std::numeric_limits<float>::max();
    float t_far = std::numeric_limits<float>::max();
    int near_axis = -1;
    float near_sign = 1;
    for (int k = 0; k < 3; ++k) {
        const float ok = axis_of(o, k), dk = axis_of(d, k), hk = axis_of(s.half, k);
        if (std::fabs(dk) < 1e-12f) {
            if (ok < -hk || ok > hk) return false;
            continue;
        }
        // The ray is inside the box from the latest entry to the earliest exit over the slabs.
        // From x = -3 along +x with half extent 1, a = 2 and b = 4, entering through the -x face.
        float a = (-hk - ok) / dk, b = (hk - ok) / dk;
        float sign = -1;  // entering through the -k face
        if (a > b) {
            std::swap(a, b);
            sign = 1;
        }
        if (a > t_near) {
            t_near = a;
            near_axis = k;
            near_sign = sign;
        }
        t_far = std::min(t_far, b);
        if (t_near > t_far) return false;
    }
    // The whole box lies behind the origin.
    if (t_far < 0) return false;
    if (near_axis < 0) return false;  // degenerate box
    if (t_near < 0) {
        // The origin is inside on every axis: it starts in the box, unless
        // it sits on the face it is about to enter through.
        return false;
    }
    t = t_near;
    n = s.rotation * (unit_axis(near_axis) * near_sign);
    return true;
}

}  // namespace

// Reports the first entry into the shape; a ray starting inside gives no hit. dir should have unit
// length, which the sphere and capsule formulas rely on, and t and max_t are then distances. Use t
// and normal only after a true result, since a hit beyond max_t has already written them.
bool raycast(const Shape& s, Vec3 origin, Vec3 dir, float max_t, float& t, Vec3& normal) {
    bool hit = false;
    switch (s.kind) {
        case ShapeKind::Sphere:
            hit = ray_sphere(s.a, s.radius, origin, dir, t);
            if (hit) {
                normal = (origin + dir * t - s.a).normalized();
                if (normal.sqr_length() < 0.5f) normal = -dir;
            }
            break;
        case ShapeKind::Capsule:
            hit = ray_capsule(s, origin, dir, t, normal);
            break;
        case ShapeKind::Box:
            hit = ray_box(s, origin, dir, t, normal);
            break;
    }
    // A segment that ends exactly on a surface must reach it even when the
    // entry point comes out a rounding error beyond the end.
    return hit && t <= max_t + 1e-5f * std::max(1.0f, max_t);
}

}  // namespace uw::geom

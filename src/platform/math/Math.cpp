#include "platform/math/Math.h"

#include <algorithm>
#include <cstdio>

namespace uw {

Vec3 Vec3::normalized() const {
    // Dividing by a length this small would give infinities or NaN. look_rotation() relies on
    // getting the zero vector back.
    const float len = length();
    if (len < 1e-9f) return zero();
    return *this / len;
}

Vec3 lerp_unclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerp_unclamped(a, b, clamp01(t)); }
Vec3 min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
bool near(Vec3 a, Vec3 b, float eps) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

Quat Quat::angle_axis(float degrees, Vec3 axis) {
    const Vec3 n = axis.normalized();
    // The quaternion holds half the angle: 90 degrees about up gives (0, 0.7071, 0, 0.7071).
    const float half = degrees * kDegToRad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::from_euler(float x_deg, float y_deg, float z_deg) {
    // yaw * pitch * roll
    return angle_axis(y_deg, Vec3::up()) * angle_axis(x_deg, Vec3::right()) *
           angle_axis(z_deg, Vec3::forward());
}

namespace {

float wrap360(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0) d += 360.0f;
    // Adding 360 to a tiny negative angle can round to 360 itself, so the top sliver folds to 0.
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}

// Needs unit, mutually perpendicular axes with cross(x, y) == z. Each branch divides by four times
// a component known to be large, so s stays at about 2 or more. A half turn about Y has trace -1
// and m11 = 1, takes the third branch with s = 4 and gives (0, 1, 0, 0).
Quat from_basis(Vec3 x, Vec3 y, Vec3 z) {
    // Columns of the rotation matrix are the rotated axes.
    const float m00 = x.x, m01 = y.x, m02 = z.x;
    const float m10 = x.y, m11 = y.y, m12 = z.y;
    const float m20 = x.z, m21 = y.z, m22 = z.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

}  // namespace

Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
    const Vec3 z = forward.normalized();
    if (z.sqr_length() < 1e-12f) return identity();
    Vec3 x = cross(up, z);
    if (x.sqr_length() < 1e-12f) {
        // Looking straight along up: any right axis perpendicular to z will
        // do, pick one that does not depend on float noise.
        x = cross(std::fabs(z.x) < 0.9f ? Vec3::right() : Vec3::forward(), z);
        // The second cross leaves the part of the chosen axis that is perpendicular to z: for z =
        // up it gives right again.
        x = cross(z, x);
        if (x.sqr_length() < 1e-12f) x = Vec3::right();
    }
    x = x.normalized();
    const Vec3 y = cross(z, x);
    return from_basis(x, y, z);
}

Vec3 Quat::euler_angles() const {
    const Quat q = normalized();
    // Rotation matrix elements needed for the yaw * pitch * roll order.
    const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    // Rounding can push the sine just past 1, where asin gives NaN.
    const float sx = clamp(-m12, -1.0f, 1.0f);
    // asin covers only -90 to 90, so from_euler(120, 0, 0) reads back as (60, 180, 180), which is
    // the same rotation.
    const float pitch = std::asin(sx);
    float yaw, roll;
    if (std::fabs(sx) < 0.9999f) {
        const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
        const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        const float m10 = 2.0f * (q.x * q.y + q.w * q.z);
        const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        const float m01 = 2.0f * (q.x * q.y - q.w * q.z);
        const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        // At pitch 90 only yaw minus roll can be read, at -90 only their sum: from_euler(90, 30,
        // 10) comes back as about (90, 20, 0).
        yaw = std::atan2(sx > 0 ? m01 : -m01, m00);
        roll = 0.0f;
    }
    return {wrap360(pitch * kRadToDeg), wrap360(yaw * kRadToDeg), wrap360(roll * kRadToDeg)};
}

Quat Quat::normalized() const {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
}

Quat Quat::inverse() const { return {-x, -y, -z, w}; }

Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

float angle(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value. The dot is the cosine of half the
    // angle, so 0.7071 means 90 degrees; the cap keeps rounding from handing acos more than 1.
    const float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    return 2.0f * std::acos(d) * kRadToDeg;
}

Quat slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    a = a.normalized();
    b = b.normalized();
    float d = dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For rotations less than about 3.6 degrees apart sin(theta) is too small to divide by well,
    // so blend linearly and restore the unit length.
    if (d > 0.9995f) {
        const Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    const float wa = std::sin((1 - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

bool near(Quat a, Quat b, float eps_deg) { return angle(a, b) <= eps_deg; }

float clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float move_towards(float current, float target, float max_delta) {
    // Landing exactly on the target keeps it from swinging back and forth: 1.9 toward 2 by at most
    // 0.3 gives 2.
    if (std::fabs(target - current) <= max_delta) return target;
    return current + (target > current ? max_delta : -max_delta);
}

std::string to_text(Vec2 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", v.x, v.y);
    return buf;
}
std::string to_text(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}
std::string to_text(Quat q) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w);
    return buf;
}

}  // namespace uw

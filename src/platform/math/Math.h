#pragma once
// Vector and rotation math of the engine.
//
// The frame is left-handed and Y-up: +X is right, +Y is up, +Z is forward.
// Angles are in degrees everywhere a caller sees them. A positive rotation
// about Y turns +Z toward +X (a right turn seen from above), a positive
// rotation about X pitches +Z down toward -Y, a positive rotation about Z
// rolls +Y toward -X.
//
// Euler angles (x, y, z) compose as yaw * pitch * roll: the roll about Z is
// applied first, then the pitch about X, then the yaw about Y, so
// from_euler(0, yaw, 0) is a plain heading and a heading plus pitch never
// rolls. euler_angles() returns each angle in [0, 360).

#include <cmath>
#include <string>

namespace uw {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr float sqr_length() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(sqr_length()); }
    Vec3 normalized() const;
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
Vec3 lerp(Vec3 a, Vec3 b, float t);  // t clamped to [0, 1]
Vec3 lerp_unclamped(Vec3 a, Vec3 b, float t);
Vec3 min(Vec3 a, Vec3 b);
Vec3 max(Vec3 a, Vec3 b);
bool near(Vec3 a, Vec3 b, float eps = 1e-4f);

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    static Quat angle_axis(float degrees, Vec3 axis);
    static Quat from_euler(float x_deg, float y_deg, float z_deg);
    static Quat from_euler(Vec3 deg) { return from_euler(deg.x, deg.y, deg.z); }
    // Looks along `forward` with `up` as near to up as it can be. A zero
    // forward gives the identity; a forward parallel to up picks a stable
    // right axis instead of failing.
    static Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up());

    Vec3 euler_angles() const;  // degrees, each in [0, 360)
    Quat normalized() const;
    Quat inverse() const;  // of a unit quaternion
    constexpr bool operator==(const Quat&) const = default;
};

Quat operator*(Quat a, Quat b);  // a applied after b
// Rotates v. Inline: every collider read again and every box's bounds
// rotate a few vectors, and the call cost as much as the sum.
inline Vec3 operator*(Quat q, Vec3 v) {
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}
float dot(Quat a, Quat b);
float angle(Quat a, Quat b);  // degrees between two rotations
// Spherical interpolation along the shorter arc; t clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);
bool near(Quat a, Quat b, float eps_deg = 0.01f);  // same rotation

float clamp(float v, float lo, float hi);
float clamp01(float v);
float lerp(float a, float b, float t);  // t clamped
float move_towards(float current, float target, float max_delta);

// Text forms used in diagnostic lines: "(1.00, 2.00, 3.00)".
std::string to_text(Vec2 v);
std::string to_text(Vec3 v);
std::string to_text(Quat q);

}  // namespace uw

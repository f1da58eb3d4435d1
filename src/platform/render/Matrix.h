#pragma once
// 4x4 matrices as the GPU takes them: column-major, for column vectors.
// The engine's world is left-handed (+z forward); the projection here
// takes a camera's view to OpenGL's clip space, which looks down -z, by
// flipping z in the view.

#include <array>

#include "platform/math/Math.h"

namespace uw::render {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[index(row, col)]; }
    float at(int row, int col) const { return m[index(row, col)]; }

    // Translation * rotation * scale.
    static Mat4 pose(Vec3 position, Quat rotation, Vec3 scale);
    // The view of a camera standing at `eye` turned by `rotation`.
    static Mat4 view(Vec3 eye, Quat rotation);
    // A vertical field of view in degrees, width over height, the clipping
    // distances.
    static Mat4 perspective(float fov_y, float aspect, float near_clip, float far_clip);

    Vec3 transform_point(Vec3 p) const;
    Vec3 column(int c) const { return {at(0, c), at(1, c), at(2, c)}; }

private:
    static size_t index(int row, int col) { return static_cast<size_t>(col) * 4 + static_cast<size_t>(row); }
};

Mat4 operator*(const Mat4& a, const Mat4& b);

// The six planes of what a view-projection holds, each facing inward:
// a point is inside when a*x + b*y + c*z + d >= 0 for every plane.
struct Frustum {
    std::array<std::array<float, 4>, 6> planes{};

    static Frustum of(const Mat4& view_projection);
    // False only when the sphere lies wholly outside one plane.
    bool holds(Vec3 centre, float radius) const;
};

}  // namespace uw::render

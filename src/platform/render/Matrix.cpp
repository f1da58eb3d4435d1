#include "platform/render/Matrix.h"

#include <cmath>

namespace uw::render {

Mat4 Mat4::pose(Vec3 position, Quat rotation, Vec3 scale) {
    const Vec3 x = rotation * Vec3{scale.x, 0, 0};
    const Vec3 y = rotation * Vec3{0, scale.y, 0};
    const Vec3 z = rotation * Vec3{0, 0, scale.z};
    Mat4 out;
    out.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y, position.z, 1};
    return out;
}

Mat4 Mat4::view(Vec3 eye, Quat rotation) {
    // The inverse of the camera's pose, then z flipped: the camera's
    // forward (+z) becomes OpenGL's -z.
    const Quat inv = rotation.inverse();
    const Vec3 x = inv * Vec3::right();
    const Vec3 y = inv * Vec3::up();
    const Vec3 z = inv * Vec3::forward();
    const Vec3 t = inv * -eye;
    Mat4 out;
    out.m = {x.x, x.y, -x.z, 0, y.x, y.y, -y.z, 0, z.x, z.y, -z.z, 0, t.x, t.y, -t.z, 1};
    return out;
}

Mat4 Mat4::perspective(float fov_y, float aspect, float near_clip, float far_clip) {
    const float f = 1.0f / std::tan(fov_y * 0.5f * kDegToRad);
    Mat4 out;
    out.m = {};
    out.at(0, 0) = f / aspect;
    out.at(1, 1) = f;
    out.at(2, 2) = (far_clip + near_clip) / (near_clip - far_clip);
    out.at(2, 3) = 2 * far_clip * near_clip / (near_clip - far_clip);
    out.at(3, 2) = -1;
    return out;
}

Vec3 Mat4::transform_point(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.at(r, k) * b.at(k, c);
            out.at(r, c) = sum;
        }
    return out;
}

Frustum Frustum::of(const Mat4& view_projection) {
    const Mat4& vp = view_projection;
    // Each plane is the last row of the matrix plus or minus another row.
    Frustum f;
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        std::array<float, 4>& p = f.planes[static_cast<size_t>(i)];
        for (int c = 0; c < 4; ++c) p[static_cast<size_t>(c)] = vp.at(3, c) + sign * vp.at(row, c);
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len > 0)
            for (float& v : p) v /= len;
    }
    return f;
}

bool Frustum::holds(Vec3 c, float r) const {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

}  // namespace uw::render

#include "platform/render/Meshes.h"

#include <cmath>

namespace uw::render {

namespace {

class Builder {
public:
    uint16_t vertex(Vec3 p, Vec3 n) {
        for (float v : {p.x, p.y, p.z, n.x, n.y, n.z}) out.vertices.push_back(v);
        return static_cast<uint16_t>(out.vertices.size() / 6 - 1);
    }
    // Wound about the normals of its corners, whichever order they come in.
    void triangle(uint16_t a, uint16_t b, uint16_t c) {
        const Vec3 pa = at(a), pb = at(b), pc = at(c);
        const Vec3 n = normal(a) + normal(b) + normal(c);
        if (dot(cross(pb - pa, pc - pa), n) < 0) std::swap(b, c);
        out.indices.insert(out.indices.end(), {a, b, c});
    }
    void quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    MeshData out;

private:
    Vec3 at(uint16_t i) const { return read(i, 0); }
    Vec3 normal(uint16_t i) const { return read(i, 3); }
    Vec3 read(uint16_t i, size_t from) const {
        const size_t base = static_cast<size_t>(i) * 6 + from;
        return {out.vertices[base], out.vertices[base + 1], out.vertices[base + 2]};
    }
};

constexpr int kRound = 24;  // segments round a sphere, a cylinder, a disc
constexpr int kRings = 12;  // from pole to pole of a sphere

Vec3 round_at(int segment, float radius, float y) {
    const float a = 2 * kPi * static_cast<float>(segment) / kRound;
    return {radius * std::cos(a), y, radius * std::sin(a)};
}

void box(Builder& b) {
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {1.0f, -1.0f}) {
            const Vec3 n = axes[axis] * side;
            const Vec3 u = axes[(axis + 1) % 3] * 0.5f, v = axes[(axis + 2) % 3] * 0.5f;
            const Vec3 c = n * 0.5f;
            b.quad(b.vertex(c - u - v, n), b.vertex(c + u - v, n), b.vertex(c + u + v, n),
                   b.vertex(c - u + v, n));
        }
}

void sphere(Builder& b) {
    std::vector<uint16_t> grid;
    for (int ring = 0; ring <= kRings; ++ring) {
        const float phi = kPi * (static_cast<float>(ring) / kRings - 0.5f);
        for (int s = 0; s <= kRound; ++s) {
            const Vec3 n = round_at(s, std::cos(phi), std::sin(phi));
            grid.push_back(b.vertex(n * 0.5f, n));
        }
    }
    const auto at = [&](int ring, int s) {
        return grid[static_cast<size_t>(ring) * (kRound + 1) + static_cast<size_t>(s)];
    };
    for (int ring = 0; ring < kRings; ++ring)
        for (int s = 0; s < kRound; ++s) {
            if (ring > 0) b.triangle(at(ring, s), at(ring, s + 1), at(ring + 1, s + 1));
            if (ring < kRings - 1) b.triangle(at(ring, s), at(ring + 1, s + 1), at(ring + 1, s));
        }
}

void disc(Builder& b, float y, Vec3 n) {
    const uint16_t centre = b.vertex({0, y, 0}, n);
    uint16_t first = 0, last = 0;
    for (int s = 0; s < kRound; ++s) {
        const uint16_t v = b.vertex(round_at(s, 0.5f, y), n);
        if (s == 0)
            first = v;
        else
            b.triangle(centre, last, v);
        last = v;
    }
    b.triangle(centre, last, first);
}

void cylinder(Builder& b) {
    std::vector<uint16_t> low, high;
    for (int s = 0; s <= kRound; ++s) {
        const Vec3 n = round_at(s, 1, 0);
        low.push_back(b.vertex(round_at(s, 0.5f, -0.5f), n));
        high.push_back(b.vertex(round_at(s, 0.5f, 0.5f), n));
    }
    for (size_t s = 0; s < static_cast<size_t>(kRound); ++s) b.quad(low[s], low[s + 1], high[s + 1], high[s]);
    disc(b, 0.5f, Vec3::up());
    disc(b, -0.5f, Vec3::down());
}

void flat(Builder& b, Vec3 u, Vec3 v, Vec3 n) {
    b.quad(b.vertex(-u - v, n), b.vertex(u - v, n), b.vertex(u + v, n), b.vertex(-u + v, n));
}

}  // namespace

MeshData make_mesh(Mesh mesh) {
    Builder b;
    switch (mesh) {
        case Mesh::Box:
            box(b);
            break;
        case Mesh::Sphere:
            sphere(b);
            break;
        case Mesh::Cylinder:
            cylinder(b);
            break;
        case Mesh::Plane:
            flat(b, {0.5f, 0, 0}, {0, 0, 0.5f}, Vec3::up());
            break;
        case Mesh::Disc:
            disc(b, 0, Vec3::up());
            break;
        // Faces the camera that turns it: a camera looks along its +z.
        case Mesh::Quad:
            flat(b, {0.5f, 0, 0}, {0, 0.5f, 0}, Vec3::back());
            break;
        case Mesh::Count:
            break;
    }
    return std::move(b.out);
}

}  // namespace uw::render

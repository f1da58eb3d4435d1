#pragma once
// What one picture holds, gathered on the CPU before anything is drawn:
// the main camera's view, and every part of every look (and every live
// particle) that its frustum holds, as instances grouped by mesh and pass.
// Each group becomes one instanced draw, so the draws of a frame number at
// most the groups, whatever the number of things in view.
//
// Reading the scene changes nothing in it: poses come from the clips as
// the game last advanced them, never by making the clips catch up.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Matrix.h"
#include "platform/view/Look.h"

namespace uw {
class ParticleSystem;
class Scene;
}  // namespace uw

namespace uw::render {

enum class Mesh : uint8_t { Box, Sphere, Cylinder, Plane, Disc, Quad, Count };

// In the order they are drawn: the opaque ones first, then what is seen
// through, then what adds light.
enum class Pass : uint8_t { Solid, Windows, Road, Blob, Glass, Zone, Particle, Glow, Count };

inline constexpr size_t kMeshes = static_cast<size_t>(Mesh::Count);
inline constexpr size_t kPasses = static_cast<size_t>(Pass::Count);

// One primitive as the GPU takes it: its pose in the world, its colour
// (alpha last) and its own light (the last number: a disc's hole).
struct Instance {
    std::array<float, 16> model;
    std::array<float, 4> colour;
    std::array<float, 4> emissive;
};
static_assert(sizeof(Instance) == 24 * sizeof(float));

struct View {
    Vec3 eye{};
    Quat rotation{};
    float fov_y = 60, aspect = 1, near_clip = 0.3f, far_clip = 1000;
    Mat4 view, projection, view_projection;
};

class Frame {
public:
    // Gathers what the scene's main camera sees, for a picture of that
    // width over height. False when there is no main camera: then nothing
    // was gathered.
    bool gather(const Scene& scene, float aspect);
    void clear();

    const View& view() const { return view_; }
    const std::vector<Instance>& batch(Pass pass, Mesh mesh) const {
        return batches_[static_cast<size_t>(pass)][static_cast<size_t>(mesh)];
    }
    int looks_drawn() const { return looks_drawn_; }
    int looks_culled() const { return looks_culled_; }
    size_t instance_count() const;

private:
    void set_view(const Scene& scene, float aspect, bool& ok);
    void add_look(const Look& look);
    void add_part(const Look& look, size_t index, const Mat4& world, const PoseBlend& blend);
    void add_shadow(const Look& look, const Mat4& world);
    void add_particles(const ParticleSystem& effect);
    void push(Pass pass, Mesh mesh, const Mat4& model, Vec3 colour, float alpha, Vec3 emissive, float extra);
    void sort_far_to_near(Pass pass);
    std::vector<Instance>& at(Pass pass, Mesh mesh) {
        return batches_[static_cast<size_t>(pass)][static_cast<size_t>(mesh)];
    }

    View view_;
    Frustum frustum_;
    std::array<std::array<std::vector<Instance>, kMeshes>, kPasses> batches_;
    int looks_drawn_ = 0;
    int looks_culled_ = 0;
};

}  // namespace uw::render

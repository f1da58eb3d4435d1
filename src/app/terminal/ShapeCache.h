#pragma once
// The world shapes of the colliders a map draws, kept from one screen to
// the next. Most of a city stands still, and working a shape out from its
// object's place in the hierarchy costs more than drawing it: a shape is
// worked out again only when its object or one of its parents moved, or the
// collider itself changed. Whether something moved is read from the local
// position, rotation and scale up the chain, which costs no arithmetic.
//
// The same shapes answer the HUD's question of what the crosshair is on,
// the way the physics world's ray test would: the nearest solid collider
// along the ray, triggers and the shooter's own colliders left out.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/Geometry.h"
#include "platform/math/Math.h"
#include "platform/physics/Collider.h"

namespace uw {
class GameObject;
}

namespace terminal {

// Whether points lie in a shape, with what does not change from point to
// point worked out once.
class ShapeTest {
public:
    ShapeTest() = default;
    explicit ShapeTest(const uw::geom::Shape& s);
    bool operator()(uw::Vec3 p) const;

    enum class Span { Empty, Between, Test };
    // Where along x the line at height y and depth z runs inside the
    // shape: nowhere, between lo and hi, or (a capsule, a rounded box) to
    // be tested point by point.
    Span span(float y, float z, float& lo, float& hi) const;

private:
    uw::geom::Shape shape_;
    uw::Vec3 axes_[3]{};
    uw::Vec3 axis_{};
    float length2_ = 0, r2_ = 0;
};

// Cells of the map's world grid in one row, from one column to another.
struct CellRun {
    int64_t kz, kx0, kx1;
};

struct CachedShape {
    const uw::Collider* collider = nullptr;
    const uw::GameObject* object = nullptr;
    bool trigger = false;
    uw::geom::Shape shape;
    uw::geom::Aabb box;
    ShapeTest test;
    // Whether it moves with a body that is not kinematic: asked of what is
    // drawn by its shape only, and kept with the shape.
    bool loose() const;
    mutable int8_t loose_ = -1;  // -1: not asked yet
    // The cells it covers on the map, kept for the scale and height they
    // were cut at.
    mutable std::vector<CellRun> runs;
    mutable bool runs_ok = false;
    mutable float runs_m = 0, runs_y = 0;
};

class ShapeCache {
public:
    // A new screen: the colliders met from now on are the ones on it.
    void begin();
    // The collider's shape as it stands now; the collider counts as met.
    const CachedShape& shape_of(const uw::Collider& c);
    // The shape of a collider met on this screen; none otherwise.
    const CachedShape* met(const uw::Collider& c) const;
    // The nearest solid collider the ray meets within `reach`, leaving out
    // those on `ignore` or below it; false when it meets none.
    bool raycast(uw::Vec3 origin, uw::Vec3 direction, float reach, const uw::GameObject* ignore,
                 uw::Vec3& point, const uw::GameObject*& hit) const;
    size_t size() const { return entries_.size(); }

private:
    // Deep hierarchies are worked out every time rather than compared.
    static constexpr int kDepth = 6;
    struct Level {
        const uw::GameObject* object = nullptr;
        uw::Vec3 position{};
        uw::Quat rotation{};
        uw::Vec3 scale{};
        bool operator==(const Level&) const = default;
    };
    struct Entry {
        uint64_t handle = 0;
        CachedShape shape;
        uw::Collider::ShapeKey key{};
        std::array<Level, kDepth> chain{};
        int depth = -1;  // -1: nothing kept
        uint64_t seen = 0;
    };
    // Whether the chain up from `o` is still the one kept; refreshes it
    // when it is not.
    static bool same_chain(const uw::GameObject& o, Entry& e);
    // The world pose of the object at the bottom of the kept chain.
    static uw::WorldPose pose_of(const Entry& e);

    std::unordered_map<uint64_t, Entry> entries_;
    std::vector<const Entry*> met_;  // this screen's, in the order met
    // The last screen's, in the order met: a scene is walked in the same
    // order screen after screen, so the next collider is most often the
    // next one of these, found without a look-up.
    std::vector<Entry*> last_met_;
    size_t last_cursor_ = 0;
    // Shapes are drawn mostly in the order they were met: where the last
    // look-up left off.
    mutable size_t cursor_ = 0;
    uint64_t screen_ = 0;
};

}  // namespace terminal

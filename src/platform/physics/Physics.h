#pragma once
// What the physics world reports: ray hits, collisions, query filters.

#include <cstdint>

#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/physics/Collider.h"

namespace uw {

class GameObject;
class Rigidbody;

constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t layer_mask(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }

enum class QueryTriggers : uint8_t { Ignore, Collide };

// Which colliders a query sees. Triggers are left out unless asked for, so a
// shot or a line of sight is not stopped by an invisible zone.
struct QueryFilter {
    uint32_t layer_mask = kAllLayers;
    QueryTriggers triggers = QueryTriggers::Ignore;
    // Colliders on this object or below it are not seen (a shooter's own).
    const GameObject* ignore_root = nullptr;
};

struct RaycastHit {
    Ref<Collider> collider;
    Vec3 point{};        // world, metres
    Vec3 normal{};       // of the surface hit, unit length
    float distance = 0;  // metres from the ray's origin

    GameObject* game_object() const;
    Rigidbody* rigidbody() const;
};

// A collision as one side sees it: `collider` is the other side.
struct Collision {
    Ref<Collider> collider;
    Ref<Collider> this_collider;
    Ref<Rigidbody> rigidbody;  // the other side's body, if any
    Vec3 point{};              // world, metres: on the surface of one side
    Vec3 normal{};             // unit length, pointing from the other side toward this one
    Vec3 relative_velocity{};  // metres per second: this side's velocity minus the other's, before impact

    GameObject* game_object() const;
};

// Which sides a character controller's last move touched.
enum CollisionFlags : uint8_t {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4
};

}  // namespace uw

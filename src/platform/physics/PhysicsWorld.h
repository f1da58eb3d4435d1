#pragma once
// The physics world of a running engine: `engine.service<PhysicsWorld>()`.
//
// Each physics step it moves the bodies that move by velocity and gravity,
// then finds which triggers overlap what and which solid colliders touch a
// moving body, and tells the objects involved:
//   - on_trigger_enter / on_trigger_exit, on every component of the
//     trigger's object and of the other collider's object (and of the
//     objects of their bodies, when a collider sits below its body);
//   - on_collision_enter when a moving body first touches a solid collider.
// A pair is only looked at when one side can move (it has a body or is a
// character controller); two things that stand still never meet. A collider
// that is disabled, deactivated or destroyed leaves its triggers at once.
//
// Pairs are found through a uniform grid over the ground plane (x, z):
// a step costs about the number of moving colliders times their neighbours,
// not the square of all colliders. Colliders too big for the grid (the
// ground, a long wall) are checked against everything that moves.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Service.h"
#include "platform/math/Geometry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace uw {

class Engine;
class CharacterController;
class Collider;
class Rigidbody;

class PhysicsWorld : public Service {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the running engine if it has one yet; never makes one.
    static PhysicsWorld* find();

    Vec3 gravity{0, -9.81f, 0};
    // Solid shapes this close count as touching for collisions.
    float contact_offset = 0.01f;

    // ---- layers
    // Whether colliders on the two layers meet at all (triggers included).
    bool layers_collide(int a, int b) const;
    void ignore_layer_collision(int a, int b, bool ignore = true);
    using LayerMatrix = std::array<uint32_t, kLayerCount>;  // row a: bit b set = they meet
    const LayerMatrix& layer_matrix() const { return matrix_; }
    void set_layer_matrix(const LayerMatrix& m) { matrix_ = m; }
    void set_layer_name(int layer, std::string name);
    const std::string& layer_name(int layer) const;
    int layer_named(std::string_view name) const;  // -1 when no layer has it

    // Two colliders that never meet, whatever their layers.
    void ignore_collision(const Collider& a, const Collider& b, bool ignore = true);
    bool collision_ignored(const Collider& a, const Collider& b) const;

    // ---- queries (they see every collider where it stands now)
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
                 float max_distance = std::numeric_limits<float>::infinity(), const QueryFilter& filter = {});
    // From `start` to `end`; a segment that ends exactly on a surface hits it.
    bool linecast(Vec3 start, Vec3 end, RaycastHit& hit, const QueryFilter& filter = {});
    bool linecast(Vec3 start, Vec3 end, const QueryFilter& filter = {});
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 direction,
                                        float max_distance = std::numeric_limits<float>::infinity(),
                                        const QueryFilter& filter = {});
    std::vector<Collider*> overlap_sphere(Vec3 center, float radius, const QueryFilter& filter = {});
    std::vector<Collider*> overlap_box(Vec3 center, Vec3 half_extents, Quat rotation = {},
                                       const QueryFilter& filter = {});
    std::vector<Collider*> overlap_capsule(Vec3 p0, Vec3 p1, float radius, const QueryFilter& filter = {});
    bool check_sphere(Vec3 center, float radius, const QueryFilter& filter = {});

    // ---- stepping
    void on_physics_simulate(double dt) override;
    // Re-reads where every collider stands (queries and steps do it).
    void sync();

    enum class BroadPhase { Grid, AllPairs };
    void set_broad_phase(BroadPhase b) { broad_phase_ = b; }
    BroadPhase broad_phase() const { return broad_phase_; }
    void set_cell_size(float metres);
    float cell_size() const { return cell_size_; }

    // ---- inspection
    size_t collider_count() const { return proxies_.size(); }
    // Colliders whose triggers overlap now, each pair once.
    std::vector<std::pair<Collider*, Collider*>> trigger_pairs() const;
    bool in_trigger(const Collider& a, const Collider& b) const;
    // Candidate pairs the last step tested in its narrow phase.
    size_t last_narrow_tests() const { return narrow_tests_; }

    // ---- bookkeeping of the physics components
    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    void forget_collider(const Collider& c);  // a destroyed collider's ignore list
    void add_body(Rigidbody& b);
    void remove_body(Rigidbody& b);
    uint8_t move_controller(CharacterController& cc, Vec3 displacement);

private:
    std::vector<Collider*> overlap_shape(const geom::Shape& q, const QueryFilter& filter);
    struct Proxy {
        Collider* collider = nullptr;
        GameObject* object = nullptr;
        Rigidbody* body = nullptr;
        CharacterController* controller = nullptr;
        uint64_t serial = 0;
        geom::Shape shape;
        geom::Aabb box;
        WorldPose pose;  // what the shape was built from
        Collider::ShapeKey key{};
        bool built = false;
        int layer = 0;
        bool trigger = false;
        bool dynamic = false;  // on a body that velocity and gravity move
        bool mover = false;    // on any body, or a character controller
        // Grid cells it is filed under (inclusive), or in the big list.
        int32_t cx0 = 0, cz0 = 0, cx1 = -1, cz1 = -1;
        bool big = false;
        uint32_t stamp = 0;
    };
    struct Pair {
        uint64_t key;
        Ref<Collider> a, b;  // a has the lower serial
        bool pending_enter;
        bool trigger;
    };
    struct Found {
        uint64_t key;
        uint32_t a, b;  // proxy indices
        bool trigger;
        geom::Contact contact;
    };

    void refresh(Proxy& p);
    Rigidbody* body_above(const GameObject& o) const;
    void file(uint32_t index);
    void unfile(uint32_t index);
    template <class Fn>
    void for_each_near(const geom::Aabb& box, Fn&& fn);
    bool may_meet(const Proxy& a, const Proxy& b) const;
    bool same_character(const Proxy& a, const Proxy& b) const;
    bool passes(const Proxy& p, const QueryFilter& f) const;
    void integrate(Rigidbody& body, float dt);
    void find_pairs(std::vector<Found>& out);
    void consider_pair(uint32_t i, uint32_t j, std::vector<Found>& out);
    void update_pairs(std::vector<Found>& found);
    void deliver_trigger(Collider& a, Collider& b, bool enter);
    bool pair_current(uint64_t key) const;
    void deliver_collision(const Found& f);

    Engine& engine_;
    LayerMatrix matrix_;
    std::array<std::string, kLayerCount> layer_names_;
    std::vector<uint64_t> ignored_;  // sorted keys of ignored collider pairs

    std::vector<Proxy> proxies_;
    std::vector<Rigidbody*> bodies_;
    uint64_t next_serial_ = 1;

    BroadPhase broad_phase_ = BroadPhase::Grid;
    float cell_size_ = 8.0f;
    std::vector<std::vector<uint32_t>> buckets_;
    std::vector<uint32_t> big_;
    uint32_t stamp_ = 0;

    std::vector<Pair> pairs_;         // overlapping trigger pairs, sorted by key
    std::vector<uint64_t> contacts_;  // touching solid pairs of the last step, sorted
    std::vector<Found> found_;        // scratch of a step
    size_t narrow_tests_ = 0;
    bool stepping_ = false;
};

}  // namespace uw

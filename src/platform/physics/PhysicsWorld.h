#pragma once
// The physics world of a running engine: `engine.service<PhysicsWorld>()`.
//
// A physics step, in this order:
//   1. Every enabled body moves, in the order the bodies came. A dynamic
//      body (not kinematic) moves by its velocity, after gravity, forces and
//      drag; it is swept through the world, so it stops at the first solid
//      it touches however fast it goes, loses the part of its velocity that
//      went into the surface and slides on along it. A kinematic body does
//      not move by itself: whoever sets its pose places it. Character
//      controllers move when told to (CharacterController::move), swept the
//      same way, at once.
//   2. The world finds what overlaps what.
//   3. Only then, after all the movement, it tells the ContactListeners on
//      the objects involved what began and what ended:
//        on_trigger_exit    for every trigger pair that stopped overlapping,
//        on_trigger_enter   for every trigger pair that began,
//        on_collision_enter for every solid pair that began touching,
//      each list in the order of the colliders' age, a pair's trigger side
//      first, then its other side.
// A listener may move, switch off or destroy anything: the step is over.
// What it changes is seen by the next query, move or step, and the exits
// it causes (switching a collider off, say) are told after the events
// already on their way, so an enter under way reaches all its listeners.
//
// Who hears: the ContactListener components on the collider's own object,
// and on its body's object when the collider sits below its body, enabled
// or not. The listeners there when a contact begins hear its enter, and
// those same listeners hear its exit (one added in between hears neither).
// A collider switched off, deactivated or destroyed leaves its triggers at
// once: its exits are told then, or after the events already on their way.
// A collider destroyed outright (destroy_now) from inside a listener is
// gone before its exits come up, so they are not told; the engine's
// destroy, due at the end of the frame, tells them. The colliders of a
// scene being unloaded leave quietly.
//
// Who meets:
//   - triggers: a trigger and any other collider, trigger or solid, when at
//     least one of them can move (it is on a body, kinematic or not, or it
//     is a character controller);
//   - collisions: a solid collider of a dynamic body and any other solid
//     collider (standing still, on a kinematic body, a controller, or on
//     another dynamic body). As in the common engines, a kinematic body and
//     a controller report no collision with anything that is not a dynamic
//     body: whatever must hear that it ran into something (a car running a
//     person over) moves by its velocity.
// Two things that stand still never meet; neither do layers that ignore
// each other, nor a collider and the other colliders of its own body or
// character controller.
//
// What scene data and game code have to build around (each pinned by a
// test):
//   - A body with several colliders meets a trigger once per collider, and
//     its object hears each: a car with a solid hull and a trigger child
//     hears two enters from one finish zone. Count a finish once per car.
//   - A listener hears the colliders on its own object (and, on a body's
//     object, those below it): a turret hears a trigger volume on its own
//     object, not one on a child.
//   - `other` is the collider that touched: a check of its tag reads the
//     tag of that collider's own object. A turret takes a car as its target
//     only when the collider sits on the object with the target's tag.
//   - Nothing is told again while a contact goes on: a turret that dropped
//     a target that died does not take it again after a revive in place
//     until it has left and come back.
//   - An object moved only by setting its transform (no body, no controller)
//     meets no trigger that stands still: a walker that must hear the
//     volumes it walks into needs a controller or a kinematic body.
//   - A character controller's capsule is a solid like any other: a car
//     meets it before any collider the capsule wraps. A collider on a
//     person that cars must strike sticks out of the capsule, or the person
//     moves by a kinematic body instead.
//
// Where things stand: queries, controller moves and steps see every
// collider where it stands now. The world watches the transforms of the
// objects with colliders and reads a collider again only when it or an
// ancestor has moved (and those on bodies and controllers at every step),
// so a city that stands still costs nothing. A collider's shape settings
// (size, radius, centre, is_trigger) are read when it is enabled and when
// it moves; after changing them on a collider that stands still, call
// sync() (or switch it off and on).
//
// What overlaps what is found through a uniform grid over the ground plane
// (x, z), one per layer: each body, each move and each query (but a ray
// without an end) looks only at the colliders of the cells it covers, on
// the layers it may meet, so a step costs about the moving colliders times
// their neighbours, whatever the size of the rest of the world (and a
// gunman's sight, on a layer of its own that meets only the player's, costs
// nothing for the crowd round it). The grid's buckets grow with the cells
// the world spans. Colliders too big for the grid (the ground, a long wall)
// are looked at by everything.
//
// The overlaps that go on are kept from step to step: a step tests again
// only the colliders that changed since the last (moved, reshaped, made a
// trigger or a solid, put on another layer, given another body), against
// what is near them, and sorts only what began and ended, into the order
// above. Colliders that stand still, however close, cost a step nothing. A
// collider leaves in steps of its own (its cells, its overlaps), and a
// scene's colliders leave together when it goes, so loading and unloading
// follow the size of the scene.

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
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

class PhysicsWorld : public Service, private TransformWatcher {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the running engine if it has one yet; never makes one.
    static PhysicsWorld* find();

    Vec3 gravity{0, -9.81f, 0};  // metres per second squared
    // Solid shapes this close (metres) count as touching for collisions.
    float contact_offset = 0.01f;

    // ---- layers
    // Whether colliders on the two layers meet at all (triggers included).
    bool layers_collide(int a, int b) const;
    void ignore_layer_collision(int a, int b, bool ignore = true);
    using LayerMatrix = std::array<uint32_t, kLayerCount>;  // row a: bit b set = they meet
    const LayerMatrix& layer_matrix() const { return matrix_; }
    void set_layer_matrix(const LayerMatrix& m);
    void set_layer_name(int layer, std::string name);
    const std::string& layer_name(int layer) const;
    int layer_named(std::string_view name) const;  // -1 when no layer has it

    // Two colliders that never meet, whatever their layers.
    void ignore_collision(const Collider& a, const Collider& b, bool ignore = true);
    bool collision_ignored(const Collider& a, const Collider& b) const;

    // ---- queries (they see every collider where it stands now; distances
    // in metres)
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
                 float max_distance = std::numeric_limits<float>::infinity(), const QueryFilter& filter = {});
    // From `start` to `end`; a segment that ends exactly on a surface hits it.
    bool linecast(Vec3 start, Vec3 end, RaycastHit& hit, const QueryFilter& filter = {});
    bool linecast(Vec3 start, Vec3 end, const QueryFilter& filter = {});
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 direction,
                                        float max_distance = std::numeric_limits<float>::infinity(),
                                        const QueryFilter& filter = {});
    // What touches the shape, in the order the colliders were added.
    std::vector<Collider*> overlap_sphere(Vec3 center, float radius, const QueryFilter& filter = {});
    std::vector<Collider*> overlap_box(Vec3 center, Vec3 half_extents, Quat rotation = {},
                                       const QueryFilter& filter = {});
    std::vector<Collider*> overlap_capsule(Vec3 p0, Vec3 p1, float radius, const QueryFilter& filter = {});
    bool check_sphere(Vec3 center, float radius, const QueryFilter& filter = {});
    // Whether the bounds of any collider the filter passes overlap the box
    // from `lo` to `hi`: a cheap look before casts that can meet only what
    // is there (nothing there, none of them can hit).
    bool any_within(Vec3 lo, Vec3 hi, const QueryFilter& filter = {});

    // ---- stepping
    void on_physics_simulate(double dt) override;
    // A scene that goes takes its colliders along all at once, quietly.
    void on_scene_unloading(Scene& scene) override;
    // Reads every collider again, its shape settings included.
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
    // Candidate pairs the last step tested for overlaps.
    size_t last_narrow_tests() const { return narrow_tests_; }
    // The work done since the last step began (moves and queries since
    // included): colliders looked at in the grid, colliders read again from
    // their transforms, shape-against-shape tests.
    struct Work {
        size_t colliders_visited = 0;
        size_t colliders_read = 0;
        size_t shape_tests = 0;
    };
    const Work& work() const { return work_; }

    // ---- bookkeeping of the physics components
    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    void forget_collider(const Collider& c);  // a destroyed collider's ignore list
    void add_body(Rigidbody& b);
    void remove_body(Rigidbody& b);
    uint8_t move_controller(CharacterController& cc, Vec3 displacement);

private:
    // Where a proxy is filed in the grid: a bucket (kBigList: the list of
    // those too big for the grid) and its place there.
    struct Filing {
        uint32_t bucket;
        uint32_t at;
    };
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
        int layer = 0;  // its object's, as last read
        bool built = false;
        bool trigger = false;
        bool dynamic = false;  // on a body that velocity and gravity move
        bool mover = false;    // on any body, or a character controller
        bool dirty = false;    // moved since it was last read
        bool relink = false;   // and given a parent or a body since: it may belong elsewhere
        // Changed since its overlaps were last looked at: they are looked
        // at again in the next step, and only then.
        bool touched = false;
        int32_t mover_slot = -1;
        // Grid cells it is filed under (inclusive), or in the big list.
        int32_t cx0 = 0, cz0 = 0, cx1 = -1, cz1 = -1;
        bool big = false;
        std::vector<Filing> filed;
        std::vector<uint64_t> pairs;  // the keys of its overlaps that go on
        uint32_t stamp = 0;
        uint32_t looked = 0;  // the step its overlaps were last looked at, from 1
        uint32_t order = 0;   // its place among those looked at then
    };
    // A bucket's entry: a proxy, and which of its filings this is.
    struct Slot {
        uint32_t proxy;
        uint32_t nth;
    };
    using Listeners = std::vector<Ref<Component>>;
    // Two colliders whose overlap goes on: a trigger contact (with who heard
    // it begin) or two solids touching.
    struct Pair {
        uint64_t key;
        bool trigger = false;
        Ref<Collider> first, second;  // a trigger contact: the trigger's side first
        Listeners hear_first, hear_second;
    };
    struct Found {
        uint64_t key;
        uint32_t a, b;  // proxy indices, a the older collider
        bool trigger;
        geom::Contact contact;
    };
    struct Event {
        enum class Kind : uint8_t { Enter, Exit, Hit } kind;
        Ref<Collider> first, second;
        Listeners hear_first, hear_second;
        Collision as_first, as_second;  // a hit, as each side sees it
    };
    struct SweepHit {
        bool hit = false;
        float t = 1;  // the part of the move made before the touch
        Vec3 normal{};
        Vec3 point{};        // on the surface touched
        uint32_t other = 0;  // the proxy touched
    };
    struct Candidates {
        std::vector<geom::Shape> shapes;          // the mover's own solid shapes
        std::vector<std::vector<uint32_t>> near;  // per shape, the solids it may meet
        float tolerance = 1e-5f;
    };
    enum class Pass { Up, Side, Down, Free };

    void transform_changed(GameObject& moved) override;
    void parent_changed(GameObject& moved) override;
    void mark(uint32_t index, bool relink = false);
    void update_moved();
    void refresh(Proxy& p);
    void relink(Proxy& p);
    void reread(Proxy& p);
    void recheck(Proxy& p);
    void set_mover(Proxy& p, bool mover);
    Rigidbody* body_above(const GameObject& o) const;
    template <class Fn>
    void for_each_collider_below(GameObject& root, Fn&& fn);
    void file(uint32_t index);
    void unfile(uint32_t index);
    void refile_all();
    // Every cell and the big list emptied, nothing counted as filed: the
    // proxies are filed again from scratch after it.
    void empty_grid();
    size_t bucket_of(int32_t cx, int32_t cz, int layer) const;
    void grow_grid();
    template <class Fn>
    void for_each_near(const geom::Aabb& box, uint32_t layers, Fn&& fn);
    template <class Fn>
    void along_ray(Vec3 origin, Vec3 dir, float max_distance, uint32_t layers, Fn&& fn);
    // The layers a collider on `layer` may meet, either way round.
    uint32_t meets(int layer) const;
    void touch(uint32_t index);
    void touch_all() { all_touched_ = true; }
    bool may_meet(const Proxy& a, const Proxy& b) const;
    bool same_character(const Proxy& a, const Proxy& b) const;
    bool passes(const Proxy& p, const QueryFilter& f) const;
    std::vector<Collider*> overlap_shape(const geom::Shape& q, const QueryFilter& filter);

    // Moving through the world.
    void gather(Candidates& c, const std::vector<uint32_t>& own, float reach);
    SweepHit sweep(const Candidates& c, Vec3 offset, Vec3 move);
    Vec3 get_out(const Candidates& c, Vec3 offset, Vec3* velocity, bool upright, float walkable,
                 uint8_t* flags);
    void integrate(Rigidbody& body, float dt);
    bool resting_alone(const Rigidbody& body, const std::vector<uint32_t>& solids) const;
    struct Moved {
        Vec3 offset{};
        uint8_t flags = 0;
        bool side_blocked = false;
        float ground_y = std::numeric_limits<float>::infinity();  // where it came to stand
    };
    Moved slide(const Candidates& c, Vec3 offset, Vec3 move, Pass pass, float walkable);
    Moved walk(const Candidates& c, Vec3 offset, Vec3 displacement, float lift, float walkable);

    // Contacts.
    void find_pairs(std::vector<Found>& out);
    void consider_pair(uint32_t i, uint32_t j, std::vector<Found>& out);
    void update_pairs(const std::vector<Found>& found);
    void add_pair(Pair&& p);
    Pair take_pair(uint64_t key);
    void drop_key(uint32_t proxy, uint64_t key);
    Listeners listeners_of(Collider& c) const;
    void end_pair(Pair&& p);
    void post(Event&& e);
    void deliver();
    void tell(Event& e);

    Engine& engine_;
    LayerMatrix matrix_;
    // What each layer meets either way round, worked out for this matrix.
    mutable LayerMatrix meets_{};
    mutable LayerMatrix meets_of_{};
    std::array<std::string, kLayerCount> layer_names_;
    std::vector<uint64_t> ignored_;  // sorted keys of ignored collider pairs

    std::vector<Proxy> proxies_;
    std::vector<uint32_t> movers_;    // proxies on bodies or controllers
    std::vector<uint32_t> moved_;     // proxies marked dirty, to be read again
    std::vector<Rigidbody*> bodies_;  // in the order they came; none: a hole
    size_t body_holes_ = 0;
    std::unordered_map<const GameObject*, Rigidbody*> body_on_;
    uint64_t next_serial_ = 1;

    BroadPhase broad_phase_ = BroadPhase::Grid;
    float cell_size_ = 8.0f;
    // The grid: buckets hashed by cell and layer, so that a look for what
    // one collider may meet passes over the layers it never meets.
    std::vector<std::vector<Slot>> buckets_;
    size_t bucket_mask_ = 0;
    std::vector<Slot> big_;
    std::array<uint32_t, kLayerCount> filed_on_layer_{};  // filings per layer
    uint32_t layers_filed_ = 0;                           // layers with any
    size_t filings_ = 0;
    // The cells the filed colliders have spanned, to size the grid by.
    int32_t span_x0_ = 0, span_z0_ = 0, span_x1_ = -1, span_z1_ = -1;
    uint32_t stamp_ = 0;

    // Every overlap that goes on, by its key. Only the changes of a step
    // are sorted, into the order they are told in.
    std::unordered_map<uint64_t, Pair> pairs_;
    std::vector<uint32_t> touched_;  // proxies to look at again (may repeat, or be stale)
    bool all_touched_ = true;
    float looked_offset_ = 0;  // the contact offset they were last looked at with
    uint32_t step_ = 0;
    std::vector<Found> found_;  // scratch of a step
    std::vector<uint32_t> order_;
    std::vector<uint64_t> found_keys_;
    std::vector<uint64_t> ended_;
    std::deque<Event> events_;  // told after the step, in order
    Candidates scratch_;        // of the one move under way
    std::vector<uint32_t> own_scratch_;
    bool delivering_ = false;
    size_t narrow_tests_ = 0;
    Work work_;
};

}  // namespace uw

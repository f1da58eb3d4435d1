#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactListener.h"
#include "platform/physics/Rigidbody.h"

namespace uw {

namespace {

constexpr size_t kBucketCount = 4096;  // a power of two
// A collider spread over more cells than this is checked against every
// moving collider instead of being filed cell by cell.
constexpr int64_t kMaxCells = 64;
constexpr float kTouch = 1e-6f;
constexpr int kResolveIterations = 4;

uint64_t pair_key(uint64_t a, uint64_t b) {
    if (a > b) std::swap(a, b);
    return (a << 32) | b;
}

size_t bucket_of(int32_t cx, int32_t cz) {
    const uint32_t h = (static_cast<uint32_t>(cx) * 73856093u) ^ (static_cast<uint32_t>(cz) * 19349663u);
    return h & (kBucketCount - 1);
}

int32_t cell(float v, float size) { return static_cast<int32_t>(std::floor(v / size)); }

bool ray_meets_box(const geom::Aabb& b, Vec3 o, Vec3 d, float max_t) {
    float t0 = 0, t1 = max_t;
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    const float lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(ds[k]) < 1e-12f) {
            if (os[k] < lo[k] || os[k] > hi[k]) return false;
            continue;
        }
        float a = (lo[k] - os[k]) / ds[k], c = (hi[k] - os[k]) / ds[k];
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        // A little slack: the exact shape test decides at the edges.
        if (t0 > t1 + 1e-4f * std::max(1.0f, t1)) return false;
    }
    return true;
}

// Every created component of an object, called one by one; a component or
// object that goes away during the calls is skipped from then on.
template <class Fn>
void notify(Engine& engine, GameObject* object, const char* step, Fn&& fn) {
    if (!object) return;
    std::vector<Ref<Component>> list;
    list.reserve(object->components().size());
    for (auto& c : object->components()) list.emplace_back(c.get());
    for (auto& ref : list) {
        Component* c = ref.get();
        if (!c || !c->created()) continue;
        auto* listener = dynamic_cast<ContactListener*>(c);
        if (!listener) continue;
        engine.guarded(c, step, [&] { fn(*listener); });
    }
}

// The objects told about a collider's contacts: its own, and its body's
// when the body sits above it.
std::vector<Ref<GameObject>> recipients(Collider& c) {
    std::vector<Ref<GameObject>> out{Ref<GameObject>(&c.game_object())};
    if (Rigidbody* body = c.attached_rigidbody(); body && &body->game_object() != &c.game_object())
        out.emplace_back(&body->game_object());
    return out;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), buckets_(kBucketCount) {
    matrix_.fill(kAllLayers);
    layer_names_[0] = "Default";
}

PhysicsWorld::~PhysicsWorld() {
    for (Proxy& p : proxies_) p.collider->proxy_ = -1;
}

PhysicsWorld* PhysicsWorld::find() {
    Engine* e = Engine::current_or_null();
    return e ? e->find_service<PhysicsWorld>() : nullptr;
}

// ---- layers

bool PhysicsWorld::layers_collide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (matrix_[a] & layer_mask(b)) != 0;
}

void PhysicsWorld::ignore_layer_collision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    if (ignore) {
        matrix_[a] &= ~layer_mask(b);
        matrix_[b] &= ~layer_mask(a);
    } else {
        matrix_[a] |= layer_mask(b);
        matrix_[b] |= layer_mask(a);
    }
}

void PhysicsWorld::set_layer_name(int layer, std::string name) {
    if (layer >= 0 && layer < kLayerCount) layer_names_[layer] = std::move(name);
}

const std::string& PhysicsWorld::layer_name(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < kLayerCount ? layer_names_[layer] : none;
}

int PhysicsWorld::layer_named(std::string_view name) const {
    for (int i = 0; i < kLayerCount; ++i)
        if (!name.empty() && layer_names_[i] == name) return i;
    return -1;
}

void PhysicsWorld::ignore_collision(const Collider& a, const Collider& b, bool ignore) {
    auto& ca = const_cast<Collider&>(a);
    auto& cb = const_cast<Collider&>(b);
    if (ca.serial_ == 0) ca.serial_ = next_serial_++;
    if (cb.serial_ == 0) cb.serial_ = next_serial_++;
    const uint64_t key = pair_key(ca.serial_, cb.serial_);
    auto it = std::lower_bound(ignored_.begin(), ignored_.end(), key);
    const bool present = it != ignored_.end() && *it == key;
    if (ignore && !present) ignored_.insert(it, key);
    if (!ignore && present) ignored_.erase(it);
    if (!ignore) return;
    // Two colliders told to ignore each other stop overlapping at once.
    auto pit = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                                [](const Pair& p, uint64_t k) { return p.key < k; });
    if (pit != pairs_.end() && pit->key == key) {
        const Pair gone = *pit;
        pairs_.erase(pit);
        if (!gone.pending_enter && gone.a && gone.b) deliver_trigger(*gone.a, *gone.b, false);
    }
}

bool PhysicsWorld::collision_ignored(const Collider& a, const Collider& b) const {
    if (a.serial_ == 0 || b.serial_ == 0) return false;
    return std::binary_search(ignored_.begin(), ignored_.end(), pair_key(a.serial_, b.serial_));
}

// ---- the grid

void PhysicsWorld::set_cell_size(float metres) {
    if (metres <= 0) return;
    cell_size_ = metres;
    for (auto& b : buckets_) b.clear();
    big_.clear();
    for (uint32_t i = 0; i < proxies_.size(); ++i) {
        proxies_[i].cx1 = -1;
        proxies_[i].cx0 = 0;
        proxies_[i].big = false;
        proxies_[i].built = false;
        refresh(proxies_[i]);
    }
}

void PhysicsWorld::file(uint32_t index) {
    Proxy& p = proxies_[index];
    if (p.big) {
        big_.push_back(index);
        return;
    }
    for (int32_t x = p.cx0; x <= p.cx1; ++x)
        for (int32_t z = p.cz0; z <= p.cz1; ++z) buckets_[bucket_of(x, z)].push_back(index);
}

void PhysicsWorld::unfile(uint32_t index) {
    Proxy& p = proxies_[index];
    auto drop_one = [index](std::vector<uint32_t>& v) {
        auto it = std::find(v.begin(), v.end(), index);
        if (it != v.end()) {
            *it = v.back();
            v.pop_back();
        }
    };
    if (p.big) {
        drop_one(big_);
        return;
    }
    for (int32_t x = p.cx0; x <= p.cx1; ++x)
        for (int32_t z = p.cz0; z <= p.cz1; ++z) drop_one(buckets_[bucket_of(x, z)]);
}

Rigidbody* PhysicsWorld::body_above(const GameObject& o) const {
    // Only the few registered bodies can be the one; no need to look
    // through every component up the chain.
    if (bodies_.empty()) return nullptr;
    for (const GameObject* a = &o; a; a = a->parent())
        for (Rigidbody* b : bodies_)
            if (&b->game_object() == a) return b;
    return nullptr;
}

void PhysicsWorld::refresh(Proxy& p) {
    Collider& c = *p.collider;
    GameObject& o = c.game_object();
    p.object = &o;
    p.layer = o.layer();
    p.trigger = c.is_trigger && !p.controller;
    p.body = body_above(o);
    p.dynamic = p.body && !p.body->is_kinematic;
    p.mover = p.body || p.controller;

    // Most of a city stands still: reading its pose is cheap, building its
    // shape and cells again is not.
    const WorldPose pose = WorldPose::of(c.transform());
    const Collider::ShapeKey key = c.shape_key();
    if (p.built && pose == p.pose && key == p.key) return;
    p.built = true;
    p.pose = pose;
    p.key = key;
    p.shape = c.shape_at(pose);
    p.box = geom::bounds(p.shape);

    const int32_t cx0 = cell(p.box.min.x, cell_size_), cx1 = cell(p.box.max.x, cell_size_);
    const int32_t cz0 = cell(p.box.min.z, cell_size_), cz1 = cell(p.box.max.z, cell_size_);
    const bool big = int64_t(cx1 - cx0 + 1) * int64_t(cz1 - cz0 + 1) > kMaxCells;
    const bool filed = p.big || p.cx1 >= p.cx0;
    if (filed && big == p.big && (big || (cx0 == p.cx0 && cx1 == p.cx1 && cz0 == p.cz0 && cz1 == p.cz1)))
        return;
    const auto index = static_cast<uint32_t>(&p - proxies_.data());
    if (filed) unfile(index);
    p.big = big;
    p.cx0 = cx0;
    p.cx1 = cx1;
    p.cz0 = cz0;
    p.cz1 = cz1;
    file(index);
}

template <class Fn>
void PhysicsWorld::for_each_near(const geom::Aabb& box, Fn&& fn) {
    if (++stamp_ == 0) {
        for (Proxy& p : proxies_) p.stamp = 0;
        stamp_ = 1;
    }
    const int32_t cx0 = cell(box.min.x, cell_size_), cx1 = cell(box.max.x, cell_size_);
    const int32_t cz0 = cell(box.min.z, cell_size_), cz1 = cell(box.max.z, cell_size_);
    const int64_t cells = int64_t(cx1 - cx0 + 1) * int64_t(cz1 - cz0 + 1);
    auto visit = [&](uint32_t i) {
        Proxy& p = proxies_[i];
        if (p.stamp == stamp_) return;
        p.stamp = stamp_;
        if (p.box.overlaps(box)) fn(i);
    };
    if (broad_phase_ == BroadPhase::AllPairs || cells > int64_t(proxies_.size())) {
        for (uint32_t i = 0; i < proxies_.size(); ++i) visit(i);
        return;
    }
    for (int32_t x = cx0; x <= cx1; ++x)
        for (int32_t z = cz0; z <= cz1; ++z)
            for (uint32_t i : buckets_[bucket_of(x, z)]) visit(i);
    for (uint32_t i : big_) visit(i);
}

// ---- registration

void PhysicsWorld::add_collider(Collider& c) {
    if (c.proxy_ >= 0) return;
    if (c.serial_ == 0) c.serial_ = next_serial_++;
    Proxy p;
    p.collider = &c;
    p.serial = c.serial_;
    p.controller = dynamic_cast<CharacterController*>(&c);
    c.proxy_ = static_cast<int32_t>(proxies_.size());
    proxies_.push_back(p);
    refresh(proxies_.back());
}

void PhysicsWorld::remove_collider(Collider& c) {
    if (c.proxy_ < 0) return;
    const auto index = static_cast<uint32_t>(c.proxy_);
    const auto last = static_cast<uint32_t>(proxies_.size() - 1);
    unfile(index);
    if (index != last) {
        unfile(last);
        proxies_[index] = proxies_[last];
        proxies_[index].collider->proxy_ = static_cast<int32_t>(index);
        file(index);
    }
    proxies_.pop_back();
    c.proxy_ = -1;

    const uint64_t serial = c.serial_;
    auto involves = [serial](uint64_t key) { return (key >> 32) == serial || (key & 0xffffffffu) == serial; };
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), involves), contacts_.end());
    // Leave every trigger at once, while the collider is still there to be
    // named; a pair whose enter was not told yet just goes.
    std::vector<Pair> left;
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                                [&](const Pair& p) {
                                    if (!involves(p.key)) return false;
                                    if (!p.pending_enter) left.push_back(p);
                                    return true;
                                }),
                 pairs_.end());
    // A scene that is being unloaded takes its colliders along quietly:
    // nothing there should act on leaving.
    if (!c.game_object().scene().running()) return;
    for (const Pair& p : left)
        if (p.a && p.b) deliver_trigger(*p.a, *p.b, false);
}

void PhysicsWorld::forget_collider(const Collider& c) {
    const uint64_t serial = c.serial_;
    if (serial == 0) return;
    ignored_.erase(
        std::remove_if(ignored_.begin(), ignored_.end(),
                       [serial](uint64_t k) { return (k >> 32) == serial || (k & 0xffffffffu) == serial; }),
        ignored_.end());
}

void PhysicsWorld::add_body(Rigidbody& b) {
    if (std::find(bodies_.begin(), bodies_.end(), &b) == bodies_.end()) bodies_.push_back(&b);
}

void PhysicsWorld::remove_body(Rigidbody& b) {
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
}

// ---- filters

bool PhysicsWorld::same_character(const Proxy& a, const Proxy& b) const {
    if (a.body && a.body == b.body) return true;
    if (a.controller && (b.object == a.object || a.object->is_ancestor_of(*b.object))) return true;
    if (b.controller && (a.object == b.object || b.object->is_ancestor_of(*a.object))) return true;
    return false;
}

bool PhysicsWorld::may_meet(const Proxy& a, const Proxy& b) const {
    if (!layers_collide(a.layer, b.layer)) return false;
    if (same_character(a, b)) return false;
    return ignored_.empty() ||
           !std::binary_search(ignored_.begin(), ignored_.end(), pair_key(a.serial, b.serial));
}

bool PhysicsWorld::passes(const Proxy& p, const QueryFilter& f) const {
    if ((f.layer_mask & layer_mask(p.layer)) == 0) return false;
    if (p.trigger && f.triggers == QueryTriggers::Ignore) return false;
    if (f.ignore_root && (p.object == f.ignore_root || f.ignore_root->is_ancestor_of(*p.object)))
        return false;
    return true;
}

// ---- queries

void PhysicsWorld::sync() {
    for (Proxy& p : proxies_) refresh(p);
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float max_distance,
                           const QueryFilter& filter) {
    const Vec3 dir = direction.normalized();
    if (dir.sqr_length() < 0.5f || !(max_distance >= 0)) return false;
    sync();
    const Proxy* best = nullptr;
    float best_t = max_distance;
    Vec3 best_n{};
    for (const Proxy& p : proxies_) {
        if (!passes(p, filter)) continue;
        const float reach = best ? best_t : max_distance;
        if (!ray_meets_box(p.box, origin, dir, reach)) continue;
        float t;
        Vec3 n;
        if (!geom::raycast(p.shape, origin, dir, max_distance, t, n)) continue;
        if (!best || t < best_t || (t == best_t && p.serial < best->serial)) {
            best = &p;
            best_t = t;
            best_n = n;
        }
    }
    if (!best) return false;
    hit.collider = best->collider;
    hit.distance = best_t;
    hit.point = origin + dir * best_t;
    hit.normal = best_n;
    return true;
}

bool PhysicsWorld::linecast(Vec3 start, Vec3 end, RaycastHit& hit, const QueryFilter& filter) {
    const Vec3 d = end - start;
    const float len = d.length();
    if (len <= 0) return false;
    return raycast(start, d, hit, len, filter);
}

bool PhysicsWorld::linecast(Vec3 start, Vec3 end, const QueryFilter& filter) {
    RaycastHit hit;
    return linecast(start, end, hit, filter);
}

std::vector<RaycastHit> PhysicsWorld::raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                                  const QueryFilter& filter) {
    std::vector<RaycastHit> out;
    const Vec3 dir = direction.normalized();
    if (dir.sqr_length() < 0.5f || !(max_distance >= 0)) return out;
    sync();
    std::vector<std::pair<uint64_t, RaycastHit>> found;
    for (const Proxy& p : proxies_) {
        if (!passes(p, filter) || !ray_meets_box(p.box, origin, dir, max_distance)) continue;
        float t;
        Vec3 n;
        if (!geom::raycast(p.shape, origin, dir, max_distance, t, n)) continue;
        RaycastHit h;
        h.collider = p.collider;
        h.distance = t;
        h.point = origin + dir * t;
        h.normal = n;
        found.emplace_back(p.serial, h);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.second.distance < b.second.distance ||
               (a.second.distance == b.second.distance && a.first < b.first);
    });
    for (auto& f : found) out.push_back(f.second);
    return out;
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3 center, float radius, const QueryFilter& filter) {
    return overlap_capsule(center, center, radius, filter);
}

std::vector<Collider*> PhysicsWorld::overlap_capsule(Vec3 p0, Vec3 p1, float radius,
                                                     const QueryFilter& filter) {
    return overlap_shape(p0 == p1 ? geom::Shape::sphere(p0, radius) : geom::Shape::capsule(p0, p1, radius),
                         filter);
}

std::vector<Collider*> PhysicsWorld::overlap_box(Vec3 center, Vec3 half_extents, Quat rotation,
                                                 const QueryFilter& filter) {
    return overlap_shape(geom::Shape::box(center, rotation.normalized(), half_extents), filter);
}

// What touches the shape, in the order the colliders were added, so a query
// answers the same in every run.
std::vector<Collider*> PhysicsWorld::overlap_shape(const geom::Shape& q, const QueryFilter& filter) {
    sync();
    std::vector<std::pair<uint64_t, Collider*>> found;
    for_each_near(geom::bounds(q), [&](uint32_t i) {
        const Proxy& p = proxies_[i];
        if (passes(p, filter) && geom::overlap(q, p.shape)) found.emplace_back(p.serial, p.collider);
    });
    std::sort(found.begin(), found.end());
    std::vector<Collider*> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

bool PhysicsWorld::check_sphere(Vec3 center, float radius, const QueryFilter& filter) {
    return !overlap_sphere(center, radius, filter).empty();
}

std::vector<std::pair<Collider*, Collider*>> PhysicsWorld::trigger_pairs() const {
    std::vector<std::pair<Collider*, Collider*>> out;
    for (const Pair& p : pairs_)
        if (!p.pending_enter && p.a && p.b) out.emplace_back(p.a.get(), p.b.get());
    return out;
}

bool PhysicsWorld::in_trigger(const Collider& a, const Collider& b) const {
    if (a.serial_ == 0 || b.serial_ == 0) return false;
    return pair_current(pair_key(a.serial_, b.serial_));
}

bool PhysicsWorld::pair_current(uint64_t key) const {
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                               [](const Pair& p, uint64_t k) { return p.key < k; });
    return it != pairs_.end() && it->key == key && !it->pending_enter;
}

// ---- character controllers

uint8_t PhysicsWorld::move_controller(CharacterController& cc, Vec3 displacement) {
    Transform& t = cc.transform();
    Vec3 pos = t.position();
    const Vec3 start = pos;
    uint8_t flags = kCollidedNone;
    const WorldPose pose = WorldPose::of(t);
    const geom::Shape at_start = cc.shape_at(pose);
    const float radius = std::max(at_start.radius, 0.01f);
    const Vec3 offset_a = at_start.a - pose.position, offset_b = at_start.b - pose.position;
    const float ground = std::cos(cc.slope_limit * kDegToRad);
    const int32_t self = cc.proxy_;

    // Steps of at most half the radius, so nothing thinner than the
    // character is passed through; each step is pushed back out of what it
    // ran into, which leaves the part of the move along the obstacle.
    const float len = displacement.length();
    const int steps = std::clamp(static_cast<int>(std::ceil(len / (radius * 0.5f))), 1, 32);
    const Vec3 step = displacement / static_cast<float>(steps);
    if (self < 0) {
        // Not in the world (disabled): a plain move.
        t.set_position(pos + displacement);
        cc.flags_ = kCollidedNone;
        return kCollidedNone;
    }
    for (int s = 0; s < steps; ++s) {
        pos += step;
        for (int iter = 0; iter < kResolveIterations; ++iter) {
            const geom::Shape shape = geom::Shape::capsule(pos + offset_a, pos + offset_b, at_start.radius);
            float deepest = kTouch;
            geom::Contact best;
            bool any = false;
            for_each_near(geom::bounds(shape), [&](uint32_t i) {
                if (static_cast<int32_t>(i) == self) return;
                const Proxy& o = proxies_[i];
                if (o.trigger) return;
                if (!may_meet(proxies_[self], o)) return;
                geom::Contact c;
                if (geom::contact(shape, o.shape, 0, c) && c.depth > deepest) {
                    deepest = c.depth;
                    best = c;
                    any = true;
                }
            });
            if (!any) break;
            pos += best.normal * best.depth;
            if (best.normal.y >= ground)
                flags |= kCollidedBelow;
            else if (best.normal.y <= -0.7f)
                flags |= kCollidedAbove;
            else
                flags |= kCollidedSides;
        }
    }
    t.set_position(pos);
    refresh(proxies_[self]);
    const float dt = engine_.delta_time();
    cc.velocity_ = dt > 0 ? (pos - start) / dt : Vec3{};
    cc.flags_ = flags;
    return flags;
}

// ---- stepping

void PhysicsWorld::integrate(Rigidbody& body, float dt) {
    body.velocity_before_ = body.velocity;
    if (body.is_kinematic) {
        body.pending_force_ = {};
        return;
    }
    if (body.use_gravity) body.velocity += gravity * dt;
    if (body.mass > 0) body.velocity += body.pending_force_ * (dt / body.mass);
    body.pending_force_ = {};
    if (body.drag > 0) body.velocity *= std::max(0.0f, 1.0f - body.drag * dt);

    std::vector<uint32_t> own;
    float thinnest = 1e9f;
    for (uint32_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (p.body != &body || p.trigger) continue;
        own.push_back(i);
        const Vec3 e = (p.box.max - p.box.min) * 0.5f;
        thinnest = std::min(thinnest, std::min(e.x, std::min(e.y, e.z)));
    }
    Transform& t = body.transform();
    const Vec3 disp = body.velocity * dt;
    if (own.empty()) {
        t.set_position(t.position() + disp);
    } else {
        const float len = disp.length();
        const int steps = std::clamp(static_cast<int>(std::ceil(len / std::max(thinnest, 0.01f))), 1, 16);
        Vec3 pos = t.position();
        for (int s = 0; s < steps; ++s) {
            pos += disp / static_cast<float>(steps);
            t.set_position(pos);
            for (uint32_t i : own) refresh(proxies_[i]);
            for (int iter = 0; iter < kResolveIterations; ++iter) {
                float deepest = kTouch;
                geom::Contact best;
                bool any = false;
                for (uint32_t i : own) {
                    const Proxy& me = proxies_[i];
                    for_each_near(me.box, [&](uint32_t j) {
                        const Proxy& o = proxies_[j];
                        if (o.trigger || o.body == &body || !may_meet(me, o)) return;
                        geom::Contact c;
                        if (geom::contact(me.shape, o.shape, 0, c) && c.depth > deepest) {
                            deepest = c.depth;
                            best = c;
                            any = true;
                        }
                    });
                }
                if (!any) break;
                pos += best.normal * best.depth;
                const float into = dot(body.velocity, best.normal);
                if (into < 0) body.velocity -= best.normal * into;
                t.set_position(pos);
                for (uint32_t i : own) refresh(proxies_[i]);
            }
        }
    }
    const float spin = body.angular_velocity.length();
    if (spin > 0) {
        t.set_rotation(Quat::angle_axis(spin * dt, body.angular_velocity) * t.rotation());
        for (uint32_t i : own) refresh(proxies_[i]);
    }
}

void PhysicsWorld::consider_pair(uint32_t i, uint32_t j, std::vector<Found>& out) {
    const Proxy& a = proxies_[i];
    const Proxy& b = proxies_[j];
    if (!a.mover && !b.mover) return;
    const bool trigger = a.trigger || b.trigger;
    if (!trigger && !a.dynamic && !b.dynamic) return;
    const float margin = trigger ? kTouch : contact_offset;
    if (!a.box.expanded(margin).overlaps(b.box)) return;
    if (!may_meet(a, b)) return;
    ++narrow_tests_;
    geom::Contact c;
    if (!geom::contact(a.shape, b.shape, margin, c)) return;
    Found f{pair_key(a.serial, b.serial), i, j, trigger, c};
    if (a.serial > b.serial) {
        // Keep `a` the lower serial, with the normal still pointing at it.
        std::swap(f.a, f.b);
        f.contact.normal = -f.contact.normal;
    }
    out.push_back(f);
}

void PhysicsWorld::find_pairs(std::vector<Found>& out) {
    out.clear();
    narrow_tests_ = 0;
    const auto n = static_cast<uint32_t>(proxies_.size());
    if (broad_phase_ == BroadPhase::AllPairs) {
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = i + 1; j < n; ++j) consider_pair(i, j, out);
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            if (!proxies_[i].mover) continue;
            for_each_near(proxies_[i].box.expanded(contact_offset), [&](uint32_t j) {
                if (j == i || (proxies_[j].mover && j < i)) return;
                consider_pair(i, j, out);
            });
        }
    }
    std::sort(out.begin(), out.end(), [](const Found& x, const Found& y) { return x.key < y.key; });
}

void PhysicsWorld::deliver_trigger(Collider& a, Collider& b, bool enter) {
    // The trigger's side hears first, then the collider that came in.
    Collider* first = &a;
    Collider* second = &b;
    if (b.is_trigger && !a.is_trigger) std::swap(first, second);
    const Ref<Collider> r1(first), r2(second);
    const uint64_t key = pair_key(a.serial_, b.serial_);
    auto tell = [&](const Ref<Collider>& self, const Ref<Collider>& other) {
        Collider* s = self.get();
        if (!s) return;
        for (const Ref<GameObject>& o : recipients(*s)) {
            notify(engine_, o.get(), enter ? "trigger enter" : "trigger exit", [&](ContactListener& c) {
                Collider* oc = other.get();
                // An enter handler may end the pair (switch a side off); the
                // exit it caused has been told, so the rest of the enter is not.
                if (!oc || (enter && !pair_current(key))) return;
                if (enter)
                    c.on_trigger_enter(*oc);
                else
                    c.on_trigger_exit(*oc);
            });
        }
    };
    tell(r1, r2);
    tell(r2, r1);
}

void PhysicsWorld::update_pairs(std::vector<Found>& found) {
    std::vector<Pair> next;
    std::vector<Pair> exits;
    std::vector<uint64_t> enters;
    std::vector<uint64_t> next_contacts;
    struct Hit {
        Ref<Collider> a, b;
        geom::Contact contact;
        Vec3 va, vb;
    };
    std::vector<Hit> hits;
    auto velocity_of = [](const Proxy& p) {
        if (p.body) return p.body->velocity_before_;
        if (p.controller) return p.controller->velocity_;
        return Vec3{};
    };

    size_t k = 0;
    for (const Found& f : found) {
        if (!f.trigger) {
            next_contacts.push_back(f.key);
            if (!std::binary_search(contacts_.begin(), contacts_.end(), f.key)) {
                const Proxy& pa = proxies_[f.a];
                const Proxy& pb = proxies_[f.b];
                hits.push_back({pa.collider, pb.collider, f.contact, velocity_of(pa), velocity_of(pb)});
            }
            continue;
        }
        while (k < pairs_.size() && pairs_[k].key < f.key) exits.push_back(pairs_[k++]);
        if (k < pairs_.size() && pairs_[k].key == f.key) {
            next.push_back(pairs_[k++]);
        } else {
            next.push_back({f.key, proxies_[f.a].collider, proxies_[f.b].collider, true, true});
            enters.push_back(f.key);
        }
    }
    while (k < pairs_.size()) exits.push_back(pairs_[k++]);
    pairs_ = std::move(next);
    contacts_ = std::move(next_contacts);

    for (const Pair& p : exits)
        if (!p.pending_enter && p.a && p.b) deliver_trigger(*p.a, *p.b, false);
    for (uint64_t key : enters) {
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                                   [](const Pair& p, uint64_t x) { return p.key < x; });
        if (it == pairs_.end() || it->key != key || !it->pending_enter) continue;
        it->pending_enter = false;
        Collider* a = it->a.get();
        Collider* b = it->b.get();
        if (a && b) deliver_trigger(*a, *b, true);
    }
    for (const Hit& h : hits) {
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider>& self = side == 0 ? h.a : h.b;
            const Ref<Collider>& other = side == 0 ? h.b : h.a;
            Collider* s = self.get();
            if (!s || !other) continue;
            Collision c;
            c.collider = other;
            c.this_collider = self;
            c.rigidbody = other->attached_rigidbody();
            c.point = h.contact.point;
            c.normal = side == 0 ? h.contact.normal : -h.contact.normal;
            c.relative_velocity = side == 0 ? h.va - h.vb : h.vb - h.va;
            for (const Ref<GameObject>& o : recipients(*s))
                notify(engine_, o.get(), "collision enter", [&](ContactListener& comp) {
                    if (c.collider) comp.on_collision_enter(c);
                });
        }
    }
}

void PhysicsWorld::on_physics_simulate(double dt) {
    if (stepping_) return;
    stepping_ = true;
    sync();
    // Bodies move in the order they came; a copy, as a body may go while
    // the ones before it move.
    std::vector<Ref<Rigidbody>> bodies(bodies_.begin(), bodies_.end());
    for (const Ref<Rigidbody>& b : bodies)
        if (Rigidbody* body = b.get(); body && body->is_active_and_enabled())
            integrate(*body, static_cast<float>(dt));
    find_pairs(found_);
    std::vector<Found> found = std::move(found_);
    found_.clear();
    update_pairs(found);
    found_ = std::move(found);
    stepping_ = false;
}

}  // namespace uw

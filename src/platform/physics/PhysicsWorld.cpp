#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactListener.h"
#include "platform/physics/Rigidbody.h"

namespace uw {

namespace {

// The grid starts with this many buckets (a power of two) and grows with
// the world: about two for each cell the filed colliders span, on each
// layer they are on (but no more than two for each filing), up to kMaxBuckets.
constexpr size_t kMinBuckets = 4096;
constexpr size_t kMaxBuckets = size_t{1} << 20;
constexpr uint32_t kBigList = 0xffffffffu;
// A collider spread over more cells than this is looked at by everything
// that moves instead of being filed cell by cell.
constexpr int64_t kMaxCells = 64;
constexpr float kTouch = 1e-6f;
constexpr int kResolveIterations = 4;
// A move meets at most this many surfaces in one go (a corner, a crease);
// what is left of it after that is dropped.
constexpr int kMaxSlides = 4;
// Steps of a sweep toward the nearest surface; each is safe on its own,
// so running out only stops the mover a little short.
constexpr int kMaxAdvances = 32;
// A controller's contact whose normal points this far down is a ceiling.
constexpr float kCeiling = -0.7f;

uint64_t pair_key(uint64_t a, uint64_t b) {
    if (a > b) std::swap(a, b);
    return (a << 32) | b;
}

bool involves(uint64_t key, uint64_t serial) {
    return (key >> 32) == serial || (key & 0xffffffffu) == serial;
}

int32_t cell(float v, float size) {
    const float c = std::floor(v / size);
    if (std::isnan(c)) return 0;
    // Far beyond any city: keep the cell numbers from overflowing.
    return static_cast<int32_t>(std::clamp(c, -1.0e9f, 1.0e9f));
}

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

geom::Shape moved_by(geom::Shape s, Vec3 d) {
    s.a += d;
    s.b += d;
    return s;
}

// How near two surfaces must come to count as touching, for a mover about
// `at`: floats hold fewer digits far from the origin.
float tolerance_at(Vec3 at) {
    const float far = std::max(std::fabs(at.x), std::max(std::fabs(at.y), std::fabs(at.z)));
    return 1e-5f * std::max(1.0f, far / 10.0f);
}

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// The normal of the surface a contact touched at `point`: for a box, that
// of the most upward face the point lies on (an edge or a corner belongs
// to several); for a round shape, the contact's own.
Vec3 surface_normal(const geom::Shape& s, Vec3 point, Vec3 contact_normal) {
    if (s.kind != geom::ShapeKind::Box) return contact_normal;
    const Vec3 local = s.rotation.inverse() * (point - s.a);
    const float l[3] = {local.x, local.y, local.z}, h[3] = {s.half.x, s.half.y, s.half.z};
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    const float tol = 1e-4f * std::max(1.0f, std::max(h[0], std::max(h[1], h[2])));
    Vec3 best = contact_normal;
    float best_up = -2;
    for (int k = 0; k < 3; ++k)
        for (float sign : {-1.0f, 1.0f})
            if (std::fabs(l[k] - sign * h[k]) <= tol) {
                const Vec3 n = s.rotation * (axes[k] * sign);
                if (n.y > best_up) {
                    best_up = n.y;
                    best = n;
                }
            }
    return best;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), buckets_(kMinBuckets), bucket_mask_(kMinBuckets - 1), looked_offset_(contact_offset) {
    matrix_.fill(kAllLayers);
    layer_names_[0] = "Default";
}

PhysicsWorld::~PhysicsWorld() {
    for (Proxy& p : proxies_) {
        p.collider->proxy_ = -1;
        p.object->unwatch_transform();
    }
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
    touch_all();
    if (ignore) {
        matrix_[a] &= ~layer_mask(b);
        matrix_[b] &= ~layer_mask(a);
    } else {
        matrix_[a] |= layer_mask(b);
        matrix_[b] |= layer_mask(a);
    }
}

void PhysicsWorld::set_layer_matrix(const LayerMatrix& m) {
    matrix_ = m;
    touch_all();
}

uint32_t PhysicsWorld::meets(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return 0;
    if (meets_of_ != matrix_) {
        for (int a = 0; a < kLayerCount; ++a) {
            uint32_t mask = matrix_[static_cast<size_t>(a)];
            for (int other = 0; other < kLayerCount; ++other)
                if (matrix_[static_cast<size_t>(other)] & layer_mask(a)) mask |= layer_mask(other);
            meets_[static_cast<size_t>(a)] = mask;
        }
        meets_of_ = matrix_;
    }
    return meets_[static_cast<size_t>(layer)];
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
    if (!ignore) {
        // They may meet again from the next step.
        if (ca.proxy_ >= 0) touch(static_cast<uint32_t>(ca.proxy_));
        if (cb.proxy_ >= 0) touch(static_cast<uint32_t>(cb.proxy_));
        return;
    }
    // Two colliders told to ignore each other stop overlapping at once.
    if (pairs_.count(key) == 0) return;
    Pair gone = take_pair(key);
    if (!gone.trigger) return;
    end_pair(std::move(gone));
    deliver();
}

bool PhysicsWorld::collision_ignored(const Collider& a, const Collider& b) const {
    if (a.serial_ == 0 || b.serial_ == 0) return false;
    return std::binary_search(ignored_.begin(), ignored_.end(), pair_key(a.serial_, b.serial_));
}

// ---- the grid

void PhysicsWorld::empty_grid() {
    for (auto& b : buckets_) b.clear();
    big_.clear();
    filed_on_layer_.fill(0);
    layers_filed_ = 0;
    filings_ = 0;
    span_x1_ = span_z1_ = -1;
}

void PhysicsWorld::set_cell_size(float metres) {
    if (!(metres > 0) || !std::isfinite(metres)) return;
    cell_size_ = metres;
    empty_grid();
    for (Proxy& p : proxies_) {
        p.filed.clear();
        p.cx1 = -1;
        p.cx0 = 0;
        p.big = false;
        p.built = false;
        reread(p);
    }
    touch_all();
}

size_t PhysicsWorld::bucket_of(int32_t cx, int32_t cz, int layer) const {
    const uint32_t h = (static_cast<uint32_t>(cx) * 73856093u) ^ (static_cast<uint32_t>(cz) * 19349663u) ^
                       (static_cast<uint32_t>(layer) * 83492791u);
    return h & bucket_mask_;
}

void PhysicsWorld::file(uint32_t index) {
    Proxy& p = proxies_[index];
    const auto layer = static_cast<size_t>(std::clamp(p.layer, 0, kLayerCount - 1));
    auto add = [&](std::vector<Slot>& list, uint32_t bucket) {
        p.filed.push_back({bucket, static_cast<uint32_t>(list.size())});
        list.push_back({index, static_cast<uint32_t>(p.filed.size() - 1)});
    };
    if (p.big) {
        add(big_, kBigList);
    } else {
        for (int32_t x = p.cx0; x <= p.cx1; ++x)
            for (int32_t z = p.cz0; z <= p.cz1; ++z) {
                const size_t b = bucket_of(x, z, p.layer);
                add(buckets_[b], static_cast<uint32_t>(b));
            }
        if (span_x1_ < span_x0_) {
            span_x0_ = p.cx0;
            span_x1_ = p.cx1;
            span_z0_ = p.cz0;
            span_z1_ = p.cz1;
        } else {
            span_x0_ = std::min(span_x0_, p.cx0);
            span_x1_ = std::max(span_x1_, p.cx1);
            span_z0_ = std::min(span_z0_, p.cz0);
            span_z1_ = std::max(span_z1_, p.cz1);
        }
    }
    filings_ += p.filed.size();
    if (filed_on_layer_[layer]++ == 0) layers_filed_ |= layer_mask(static_cast<int>(layer));
    grow_grid();
}

// Out of each list it is in, the last entry there taking its place: as
// many steps as it has filings, whatever the lists hold.
void PhysicsWorld::unfile(uint32_t index) {
    Proxy& p = proxies_[index];
    for (const Filing& f : p.filed) {
        std::vector<Slot>& list = f.bucket == kBigList ? big_ : buckets_[f.bucket];
        const Slot last = list.back();
        list[f.at] = last;
        proxies_[last.proxy].filed[last.nth].at = f.at;
        list.pop_back();
    }
    filings_ -= p.filed.size();
    const auto layer = static_cast<size_t>(std::clamp(p.layer, 0, kLayerCount - 1));
    if (!p.filed.empty() && --filed_on_layer_[layer] == 0)
        layers_filed_ &= ~layer_mask(static_cast<int>(layer));
    p.filed.clear();
}

// A larger grid once the world has outgrown it: hashed into too few
// buckets, far cells share them and every look visits their colliders.
void PhysicsWorld::grow_grid() {
    if (span_x1_ < span_x0_) return;
    const double span = (double(span_x1_) - span_x0_ + 1) * (double(span_z1_) - span_z0_ + 1) *
                        static_cast<double>(std::max(1, std::popcount(layers_filed_)));
    const double wanted = std::min(2 * span, 2 * static_cast<double>(filings_));
    if (wanted <= static_cast<double>(buckets_.size()) || buckets_.size() >= kMaxBuckets) return;
    size_t size = buckets_.size();
    while (static_cast<double>(size) < wanted && size < kMaxBuckets) size *= 2;
    buckets_.assign(size, {});
    bucket_mask_ = size - 1;
    refile_all();
}

void PhysicsWorld::refile_all() {
    for (auto& b : buckets_) b.clear();
    big_.clear();
    for (Proxy& p : proxies_) {
        const auto index = static_cast<uint32_t>(&p - proxies_.data());
        p.filed.clear();
        auto add = [&](std::vector<Slot>& list, uint32_t bucket) {
            p.filed.push_back({bucket, static_cast<uint32_t>(list.size())});
            list.push_back({index, static_cast<uint32_t>(p.filed.size() - 1)});
        };
        if (p.big) {
            add(big_, kBigList);
            continue;
        }
        for (int32_t x = p.cx0; x <= p.cx1; ++x)
            for (int32_t z = p.cz0; z <= p.cz1; ++z) {
                const size_t b = bucket_of(x, z, p.layer);
                add(buckets_[b], static_cast<uint32_t>(b));
            }
    }
}

template <class Fn>
void PhysicsWorld::for_each_near(const geom::Aabb& box, uint32_t layers, Fn&& fn) {
    if (++stamp_ == 0) {
        for (Proxy& p : proxies_) p.stamp = 0;
        stamp_ = 1;
    }
    auto visit = [&](uint32_t i) {
        Proxy& p = proxies_[i];
        if (p.stamp == stamp_) return;
        p.stamp = stamp_;
        if ((layers & layer_mask(p.layer)) == 0) return;
        ++work_.colliders_visited;
        if (p.box.overlaps(box)) fn(i);
    };
    const int32_t cx0 = cell(box.min.x, cell_size_), cx1 = cell(box.max.x, cell_size_);
    const int32_t cz0 = cell(box.min.z, cell_size_), cz1 = cell(box.max.z, cell_size_);
    const int64_t cells = (int64_t(cx1) - cx0 + 1) * (int64_t(cz1) - cz0 + 1);
    if (broad_phase_ == BroadPhase::AllPairs || cells > int64_t(proxies_.size())) {
        for (uint32_t i = 0; i < proxies_.size(); ++i) visit(i);
        return;
    }
    for (uint32_t wanted = layers & layers_filed_; wanted != 0; wanted &= wanted - 1) {
        const int layer = std::countr_zero(wanted);
        for (int32_t x = cx0; x <= cx1; ++x)
            for (int32_t z = cz0; z <= cz1; ++z)
                for (const Slot& slot : buckets_[bucket_of(x, z, layer)]) visit(slot.proxy);
    }
    for (const Slot& slot : big_) visit(slot.proxy);
}

// What a ray of finite length may meet: the colliders of the cells its
// bounds cover (a shot, a line of sight); an endless one looks at all.
template <class Fn>
void PhysicsWorld::along_ray(Vec3 origin, Vec3 dir, float max_distance, uint32_t layers, Fn&& fn) {
    const Vec3 end = origin + dir * max_distance;
    if (!std::isfinite(max_distance) || !std::isfinite(end.sqr_length())) {
        for (const Proxy& p : proxies_) fn(p);
        return;
    }
    const geom::Aabb box{uw::min(origin, end), uw::max(origin, end)};
    for_each_near(box.expanded(1e-4f * std::max(1.0f, max_distance)), layers,
                  [&](uint32_t i) { fn(proxies_[i]); });
}

// ---- reading colliders

void PhysicsWorld::transform_changed(GameObject& moved) {
    for_each_collider_below(moved, [&](Collider& c) { mark(static_cast<uint32_t>(c.proxy_)); });
}

void PhysicsWorld::parent_changed(GameObject& moved) {
    for_each_collider_below(moved, [&](Collider& c) { mark(static_cast<uint32_t>(c.proxy_), true); });
}

// Every registered collider on `root` and below it; only the branches
// that hold one are walked.
template <class Fn>
void PhysicsWorld::for_each_collider_below(GameObject& root, Fn&& fn) {
    if (root.transform_watches() == 0) return;
    // The watches of an object count those of everything below it: the
    // object holds one of its own only when its children's add up to less.
    // A moving car's or walker's body and limbs mostly hold none, and
    // casting each of their components costs more than this sum.
    uint32_t below = 0;
    for (const GameObject* child : root.children()) below += child->transform_watches();
    if (below < root.transform_watches())
        for (auto& comp : root.components())
            if (comp->type().is_a(Collider::static_type()))
                if (auto* c = static_cast<Collider*>(comp.get()); c->proxy_ >= 0) fn(*c);
    for (GameObject* child : root.children()) for_each_collider_below(*child, fn);
}

void PhysicsWorld::mark(uint32_t index, bool relink) {
    Proxy& p = proxies_[index];
    p.relink = p.relink || relink;
    if (p.dirty) return;
    p.dirty = true;
    moved_.push_back(index);
}

// What moved is read again; what only moved (no new parent, no body come
// or gone above it) still belongs where it did.
void PhysicsWorld::update_moved() {
    // Reading a collider moves nothing, so the list cannot grow meanwhile.
    for (uint32_t i : moved_) {
        if (i >= proxies_.size() || !proxies_[i].dirty) continue;
        Proxy& p = proxies_[i];
        if (p.relink) {
            refresh(p);
            continue;
        }
        reread(p);
        touch(i);
    }
    moved_.clear();
}

void PhysicsWorld::sync() {
    for (Proxy& p : proxies_) refresh(p);
    moved_.clear();
}

// What moved may have come to belong elsewhere (a new parent, a body come
// or gone): its overlaps are looked at again.
void PhysicsWorld::refresh(Proxy& p) {
    p.relink = false;
    relink(p);
    reread(p);
    touch(static_cast<uint32_t>(&p - proxies_.data()));
}

Rigidbody* PhysicsWorld::body_above(const GameObject& o) const {
    if (body_on_.empty()) return nullptr;
    for (const GameObject* a = &o; a; a = a->parent())
        if (auto it = body_on_.find(a); it != body_on_.end()) return it->second;
    return nullptr;
}

void PhysicsWorld::set_mover(Proxy& p, bool mover) {
    if (p.mover == mover) return;
    p.mover = mover;
    const auto index = static_cast<uint32_t>(&p - proxies_.data());
    touch(index);
    if (mover) {
        p.mover_slot = static_cast<int32_t>(movers_.size());
        movers_.push_back(index);
        return;
    }
    const auto slot = static_cast<size_t>(p.mover_slot);
    movers_[slot] = movers_.back();
    proxies_[movers_[slot]].mover_slot = static_cast<int32_t>(slot);
    movers_.pop_back();
    p.mover_slot = -1;
}

// Which body the collider moves with, which may change when it or an
// ancestor gets a new parent or a body comes or goes.
void PhysicsWorld::relink(Proxy& p) {
    p.object = &p.collider->game_object();
    Rigidbody* body = body_above(*p.object);
    if (body != p.body) touch(static_cast<uint32_t>(&p - proxies_.data()));
    p.body = body;
    set_mover(p, p.body || p.controller);
}

void PhysicsWorld::touch(uint32_t index) {
    Proxy& p = proxies_[index];
    if (p.touched) return;
    p.touched = true;
    touched_.push_back(index);
}

// A collider known to stand where it was last read: its kind and its shape
// settings, and only if they changed, the rest.
void PhysicsWorld::recheck(Proxy& p) {
    if (!p.built || p.dirty) {
        reread(p);
        return;
    }
    const bool trigger = p.collider->is_trigger && !p.controller;
    const bool dynamic = p.body && !p.body->is_kinematic;
    if (trigger != p.trigger || dynamic != p.dynamic || p.collider->shape_key() != p.key ||
        p.object->layer() != p.layer)
        reread(p);
}

// Its kind, its shape and its cells, as they stand now.
void PhysicsWorld::reread(Proxy& p) {
    ++work_.colliders_read;
    Collider& c = *p.collider;
    const auto index = static_cast<uint32_t>(&p - proxies_.data());
    p.dirty = false;
    const bool trigger = c.is_trigger && !p.controller;
    const bool dynamic = p.body && !p.body->is_kinematic;
    const int layer = p.object->layer();
    if (trigger != p.trigger || dynamic != p.dynamic) touch(index);
    p.trigger = trigger;
    p.dynamic = dynamic;

    const WorldPose pose = WorldPose::of(c.transform());
    const Collider::ShapeKey key = c.shape_key();
    if (p.built && pose == p.pose && key == p.key && layer == p.layer) return;
    touch(index);
    const bool new_layer = layer != p.layer;
    if (new_layer && !p.filed.empty()) unfile(index);
    p.layer = layer;
    p.built = true;
    p.pose = pose;
    p.key = key;
    p.shape = c.shape_at(pose);
    p.box = geom::bounds(p.shape);

    const int32_t cx0 = cell(p.box.min.x, cell_size_), cx1 = cell(p.box.max.x, cell_size_);
    const int32_t cz0 = cell(p.box.min.z, cell_size_), cz1 = cell(p.box.max.z, cell_size_);
    const bool big = (int64_t(cx1) - cx0 + 1) * (int64_t(cz1) - cz0 + 1) > kMaxCells;
    const bool filed = !p.filed.empty();
    if (filed && big == p.big && (big || (cx0 == p.cx0 && cx1 == p.cx1 && cz0 == p.cz0 && cz1 == p.cz1)))
        return;
    if (filed) unfile(index);
    p.big = big;
    p.cx0 = cx0;
    p.cx1 = cx1;
    p.cz0 = cz0;
    p.cz1 = cz1;
    file(index);
}

// ---- registration

void PhysicsWorld::add_collider(Collider& c) {
    if (c.proxy_ >= 0) return;
    if (c.serial_ == 0) c.serial_ = next_serial_++;
    Proxy p;
    p.collider = &c;
    p.object = &c.game_object();
    p.serial = c.serial_;
    p.controller = dynamic_cast<CharacterController*>(&c);
    c.proxy_ = static_cast<int32_t>(proxies_.size());
    proxies_.push_back(std::move(p));
    proxies_.back().object->watch_transform(*this);
    refresh(proxies_.back());
}

// Its filings, its place among the movers and its overlaps go with it, each
// in steps of its own (never a look through everything else), so a scene of
// many colliders comes and goes in time that follows its size.
void PhysicsWorld::remove_collider(Collider& c) {
    if (c.proxy_ < 0) return;
    const auto index = static_cast<uint32_t>(c.proxy_);
    const auto last = static_cast<uint32_t>(proxies_.size() - 1);
    Proxy& p = proxies_[index];
    p.object->unwatch_transform();
    set_mover(p, false);
    unfile(index);
    // Leave every overlap at once, while the collider is still there to be
    // named.
    std::vector<Pair> left;
    const std::vector<uint64_t> keys = std::move(p.pairs);
    for (uint64_t key : keys) {
        Pair pair = take_pair(key);
        if (pair.trigger) left.push_back(std::move(pair));
    }
    if (index != last) {
        proxies_[index] = std::move(proxies_[last]);
        Proxy& moved = proxies_[index];
        moved.collider->proxy_ = static_cast<int32_t>(index);
        if (moved.mover) movers_[static_cast<size_t>(moved.mover_slot)] = index;
        if (moved.dirty) moved_.push_back(index);
        if (moved.touched) touched_.push_back(index);
        for (const Filing& f : moved.filed)
            (f.bucket == kBigList ? big_ : buckets_[f.bucket])[f.at].proxy = index;
    }
    proxies_.pop_back();
    c.proxy_ = -1;
    // A scene that is being unloaded takes its colliders along quietly:
    // nothing there should act on leaving.
    if (!c.game_object().scene().running()) return;
    std::sort(left.begin(), left.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    for (Pair& pair : left) end_pair(std::move(pair));
    deliver();
}

// The scene's colliders leave together: one pass over the world instead of
// a removal each (a removal touches every cell a collider is filed in, and
// its neighbours'), and, as for each of them, nothing is told.
void PhysicsWorld::on_scene_unloading(Scene& scene) {
    bool any = false;
    for (Proxy& p : proxies_) any = any || &p.object->scene() == &scene;
    if (!any) return;
    std::vector<Proxy> kept;
    for (Proxy& p : proxies_) {
        if (&p.object->scene() != &scene) {
            kept.push_back(std::move(p));
            continue;
        }
        p.collider->proxy_ = -1;
        p.object->unwatch_transform();
    }
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        const Collider* a = it->second.first.get();
        const Collider* b = it->second.second.get();
        it = (!a || a->proxy_ < 0 || !b || b->proxy_ < 0) ? pairs_.erase(it) : std::next(it);
    }
    proxies_ = std::move(kept);
    movers_.clear();
    moved_.clear();
    touched_.clear();
    empty_grid();
    for (uint32_t i = 0; i < proxies_.size(); ++i) {
        Proxy& p = proxies_[i];
        p.collider->proxy_ = static_cast<int32_t>(i);
        p.pairs.clear();
        p.filed.clear();
        p.mover_slot = -1;
        if (p.mover) {
            p.mover_slot = static_cast<int32_t>(movers_.size());
            movers_.push_back(i);
        }
        if (p.dirty) moved_.push_back(i);
        file(i);
    }
    for (const auto& [key, pair] : pairs_)
        for (const Ref<Collider>& side : {pair.first, pair.second})
            proxies_[static_cast<size_t>(side->proxy_)].pairs.push_back(key);
    touch_all();
}

void PhysicsWorld::forget_collider(const Collider& c) {
    const uint64_t serial = c.serial_;
    if (serial == 0) return;
    std::erase_if(ignored_, [serial](uint64_t k) { return involves(k, serial); });
}

void PhysicsWorld::add_body(Rigidbody& b) {
    if (b.world_slot_ >= 0) return;
    b.world_slot_ = static_cast<int32_t>(bodies_.size());
    bodies_.push_back(&b);
    body_on_.try_emplace(&b.game_object(), &b);
    for_each_collider_below(b.game_object(),
                            [&](Collider& c) { mark(static_cast<uint32_t>(c.proxy_), true); });
}

// A body that leaves leaves a hole in the list, closed up once there are as
// many holes as bodies: the bodies keep the order they came in.
void PhysicsWorld::remove_body(Rigidbody& b) {
    if (b.world_slot_ < 0) return;
    bodies_[static_cast<size_t>(b.world_slot_)] = nullptr;
    b.world_slot_ = -1;
    if (++body_holes_ * 2 > bodies_.size()) {
        size_t kept = 0;
        for (Rigidbody* r : bodies_)
            if (r) {
                r->world_slot_ = static_cast<int32_t>(kept);
                bodies_[kept++] = r;
            }
        bodies_.resize(kept);
        body_holes_ = 0;
    }
    GameObject& o = b.game_object();
    if (auto on = body_on_.find(&o); on != body_on_.end() && on->second == &b) {
        body_on_.erase(on);
        // The object's next body, the one that came first.
        Rigidbody* next = nullptr;
        for (Rigidbody* other : o.get_components<Rigidbody>())
            if (other->world_slot_ >= 0 && (!next || other->world_slot_ < next->world_slot_)) next = other;
        if (next) body_on_.emplace(&o, next);
    }
    // At once: nothing may go on pointing at a body that is leaving.
    for_each_collider_below(o, [&](Collider& c) { refresh(proxies_[static_cast<size_t>(c.proxy_)]); });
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

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float max_distance,
                           const QueryFilter& filter) {
    const Vec3 dir = direction.normalized();
    if (dir.sqr_length() < 0.5f || !(max_distance >= 0)) return false;
    update_moved();
    const Proxy* best = nullptr;
    float best_t = max_distance;
    Vec3 best_n{};
    along_ray(origin, dir, max_distance, filter.layer_mask, [&](const Proxy& p) {
        if (!passes(p, filter)) return;
        const float reach = best ? best_t : max_distance;
        if (!ray_meets_box(p.box, origin, dir, reach)) return;
        float t;
        Vec3 n;
        ++work_.shape_tests;
        if (!geom::raycast(p.shape, origin, dir, max_distance, t, n)) return;
        if (!best || t < best_t || (t == best_t && p.serial < best->serial)) {
            best = &p;
            best_t = t;
            best_n = n;
        }
    });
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

bool PhysicsWorld::any_within(Vec3 lo, Vec3 hi, const QueryFilter& filter) {
    update_moved();
    bool found = false;
    for_each_near(geom::Aabb{uw::min(lo, hi), uw::max(lo, hi)}, filter.layer_mask,
                  [&](uint32_t i) { found = found || passes(proxies_[i], filter); });
    return found;
}

std::vector<RaycastHit> PhysicsWorld::raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                                  const QueryFilter& filter) {
    std::vector<RaycastHit> out;
    const Vec3 dir = direction.normalized();
    if (dir.sqr_length() < 0.5f || !(max_distance >= 0)) return out;
    update_moved();
    std::vector<std::pair<uint64_t, RaycastHit>> found;
    along_ray(origin, dir, max_distance, filter.layer_mask, [&](const Proxy& p) {
        if (!passes(p, filter) || !ray_meets_box(p.box, origin, dir, max_distance)) return;
        float t;
        Vec3 n;
        ++work_.shape_tests;
        if (!geom::raycast(p.shape, origin, dir, max_distance, t, n)) return;
        RaycastHit h;
        h.collider = p.collider;
        h.distance = t;
        h.point = origin + dir * t;
        h.normal = n;
        found.emplace_back(p.serial, h);
    });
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
    update_moved();
    std::vector<std::pair<uint64_t, Collider*>> found;
    for_each_near(geom::bounds(q), filter.layer_mask, [&](uint32_t i) {
        const Proxy& p = proxies_[i];
        ++work_.shape_tests;
        if (passes(p, filter) && geom::overlap(q, p.shape)) found.emplace_back(p.serial, p.collider);
    });
    std::sort(found.begin(), found.end());
    std::vector<Collider*> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(f.second);
    return out;
}

bool PhysicsWorld::check_sphere(Vec3 center, float radius, const QueryFilter& filter) {
    return !overlap_sphere(center, radius, filter).empty();
}

std::vector<std::pair<Collider*, Collider*>> PhysicsWorld::trigger_pairs() const {
    std::vector<const Pair*> ordered;
    for (const auto& [key, p] : pairs_)
        if (p.trigger) ordered.push_back(&p);
    std::sort(ordered.begin(), ordered.end(), [](const Pair* x, const Pair* y) { return x->key < y->key; });
    std::vector<std::pair<Collider*, Collider*>> out;
    for (const Pair* p : ordered)
        if (p->first && p->second) out.emplace_back(p->first.get(), p->second.get());
    return out;
}

bool PhysicsWorld::in_trigger(const Collider& a, const Collider& b) const {
    if (a.serial_ == 0 || b.serial_ == 0) return false;
    const auto it = pairs_.find(pair_key(a.serial_, b.serial_));
    return it != pairs_.end() && it->second.trigger;
}

// ---- moving through the world

// The solids each of a mover's shapes may meet within `reach` of where it
// stands (a slide may turn, so in every direction).
void PhysicsWorld::gather(Candidates& c, const std::vector<uint32_t>& own, float reach) {
    c.shapes.clear();
    if (c.near.size() < own.size()) c.near.resize(own.size());
    for (size_t k = 0; k < own.size(); ++k) {
        const uint32_t i = own[k];
        const Proxy& me = proxies_[i];
        c.shapes.push_back(me.shape);
        std::vector<uint32_t>& list = c.near[k];
        list.clear();
        const float r = reach + contact_offset;
        for_each_near(me.box.expanded(r), meets(me.layer), [&](uint32_t j) {
            const Proxy& o = proxies_[j];
            if (o.trigger || j == i || (me.body && o.body == me.body) || !may_meet(me, o)) return;
            list.push_back(j);
        });
        // In the order of the colliders' age, whatever the grid's: where two
        // surfaces are met at once, the same one is taken on every run.
        std::sort(list.begin(), list.end(),
                  [this](uint32_t x, uint32_t y) { return proxies_[x].serial < proxies_[y].serial; });
    }
    c.tolerance = c.shapes.empty() ? 1e-5f : tolerance_at(c.shapes.front().a);
}

// How far along `move` the mover's shapes (at `offset` from where they
// were gathered) get before one touches a solid.
//
// Each step goes as far as is surely free: the gap to a surface, divided
// by how fast the move closes it. Between convex shapes that is never too
// far (the gap can only close that fast or slower), and a shape the move
// does not close on is passed by whatever its distance; so a thin wall is
// never jumped, however long the move, and open ground costs one step.
PhysicsWorld::SweepHit PhysicsWorld::sweep(const Candidates& c, Vec3 offset, Vec3 move) {
    SweepHit out;
    const float len = move.length();
    if (!(len > 0) || !std::isfinite(len)) return out;
    const float tol = c.tolerance;
    float t = 0;
    Vec3 last_normal{}, last_point{};
    uint32_t last_other = 0;
    for (int step = 0; step < kMaxAdvances; ++step) {
        float free = 1 - t;
        bool touched = false;
        float hardest = 0;
        Vec3 normal{}, point{};
        uint32_t other = 0;
        const Vec3 at = offset + move * t;
        const float margin = len * (1 - t) + tol;
        for (size_t s = 0; s < c.shapes.size(); ++s) {
            const geom::Shape me = moved_by(c.shapes[s], at);
            for (uint32_t j : c.near[s]) {
                ++work_.shape_tests;
                geom::Contact ct;
                if (!geom::contact(me, proxies_[j].shape, margin, ct)) continue;
                const float closing = -dot(move, ct.normal);  // gap closed per whole move
                if (closing <= 1e-6f * len) continue;         // along it or away: never met
                const float gap = -ct.depth;
                if (gap <= tol) {
                    if (!touched || closing > hardest) {
                        hardest = closing;
                        normal = ct.normal;
                        point = ct.point;
                        other = j;
                    }
                    touched = true;
                } else if (gap / closing < free) {
                    free = gap / closing;
                    last_normal = ct.normal;
                    last_point = ct.point;
                    last_other = j;
                }
            }
        }
        if (touched) {
            out.hit = true;
            out.t = t;
            out.normal = normal;
            out.point = point;
            out.other = other;
            return out;
        }
        if (t + free >= 1) return out;
        t += free;
    }
    // Still closing in after every step: stop here, short of the surface.
    out.hit = true;
    out.t = t;
    out.normal = last_normal;
    out.point = last_point;
    out.other = last_other;
    return out;
}

// Pushes the mover's shapes out of what they have come to overlap (a wall
// placed on them, a spawn inside something); returns the new offset. An
// upright mover is lifted straight out of ground it can stand on, so that
// standing on a slope never shifts it sideways.
Vec3 PhysicsWorld::get_out(const Candidates& c, Vec3 offset, Vec3* velocity, bool upright, float walkable,
                           uint8_t* flags) {
    for (int iter = 0; iter < kResolveIterations; ++iter) {
        float deepest = c.tolerance;
        geom::Contact best;
        bool any = false;
        for (size_t s = 0; s < c.shapes.size(); ++s) {
            const geom::Shape me = moved_by(c.shapes[s], offset);
            for (uint32_t j : c.near[s]) {
                ++work_.shape_tests;
                geom::Contact ct;
                if (geom::contact(me, proxies_[j].shape, 0, ct) && ct.depth > deepest) {
                    deepest = ct.depth;
                    best = ct;
                    any = true;
                }
            }
        }
        if (!any) break;
        if (upright && best.normal.y >= walkable)
            offset.y += best.depth / best.normal.y;
        else
            offset += best.normal * best.depth;
        if (velocity) {
            const float into = dot(*velocity, best.normal);
            if (into < 0) *velocity -= best.normal * into;
        }
        if (flags) *flags |= best.normal.y >= walkable ? kCollidedBelow : kCollidedSides;
    }
    return offset;
}

// A body at rest that nothing has come near since its overlaps were last
// looked at stays as it is, and its step costs nothing: whatever touches it
// is among its overlaps (a dynamic body's solids pair with what they touch)
// and whatever has moved since is among the changed, so with neither there
// is nothing to push it out of and nowhere for it to go. A parked car waits
// so, step after step.
bool PhysicsWorld::resting_alone(const Rigidbody& body, const std::vector<uint32_t>& solids) const {
    if (all_touched_ || !(body.velocity == Vec3{}) || !(body.angular_velocity == Vec3{})) return false;
    for (uint32_t i : solids) {
        const Proxy& p = proxies_[i];
        if (p.touched || p.dirty) return false;
        for (uint64_t key : p.pairs)
            if (auto it = pairs_.find(key); it != pairs_.end() && !it->second.trigger) return false;
        const geom::Aabb near = p.box.expanded(contact_offset);
        for (uint32_t j : touched_)
            if (j < proxies_.size() && proxies_[j].touched && !proxies_[j].trigger &&
                proxies_[j].box.overlaps(near))
                return false;
    }
    return true;
}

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
    if (!std::isfinite(body.velocity.sqr_length())) body.velocity = {};

    std::vector<uint32_t>& solids = own_scratch_;
    solids.clear();
    for (uint32_t i : body.own_)
        if (!proxies_[i].trigger) solids.push_back(i);
    if (resting_alone(body, solids)) return;
    Transform& t = body.transform();
    const Vec3 start = t.position();
    Vec3 move = body.velocity * dt;
    Vec3 offset{};
    if (solids.empty()) {
        offset = move;
    } else {
        Candidates& c = scratch_;
        gather(c, solids, move.length());
        offset = get_out(c, offset, &body.velocity, false, 2, nullptr);
        for (int slide = 0; slide < kMaxSlides && move.sqr_length() > 0; ++slide) {
            const SweepHit h = sweep(c, offset, move);
            offset += move * h.t;
            if (!h.hit) break;
            const float into = dot(body.velocity, h.normal);
            if (into < 0) body.velocity -= h.normal * into;
            move = move * (1 - h.t);
            const float rest_into = dot(move, h.normal);
            if (rest_into < 0) move -= h.normal * rest_into;
        }
    }
    if (offset.sqr_length() > 0) t.set_position(start + offset);
    const float spin = body.angular_velocity.length();
    if (spin > 0) t.set_rotation(Quat::angle_axis(spin * dt, body.angular_velocity) * t.rotation());
    for (uint32_t i : body.own_) reread(proxies_[i]);
}

// One pass of a controller's move: swept, sliding on along what it meets.
// Going down, ground it can stand on stops it (nothing slides it downhill);
// going sideways, a surface too steep to stand on is met as an upright
// wall, so it is never climbed.
PhysicsWorld::Moved PhysicsWorld::slide(const Candidates& c, Vec3 offset, Vec3 move, Pass pass,
                                        float walkable) {
    Moved out;
    out.offset = offset;
    for (int i = 0; i < kMaxSlides && move.sqr_length() > 0; ++i) {
        const SweepHit h = sweep(c, out.offset, move);
        out.offset += move * h.t;
        if (!h.hit) break;
        Vec3 n = h.normal;
        // Coming down, what counts is the surface landed on: on the very
        // edge of a step a walker stands on the step.
        const Vec3 surface = pass == Pass::Down ? surface_normal(proxies_[h.other].shape, h.point, n) : n;
        const bool ground = surface.y >= walkable;
        out.flags |= ground ? kCollidedBelow : (n.y <= kCeiling ? kCollidedAbove : kCollidedSides);
        move = move * (1 - h.t);
        if (pass == Pass::Down && ground) {
            out.ground_y = h.point.y;
            break;
        }
        if (pass == Pass::Side && !ground && n.y > kCeiling) {
            out.side_blocked = true;
            const Vec3 wall = flat(n);
            if (wall.sqr_length() > 1e-12f) n = wall.normalized();
        }
        const float into = dot(move, n);
        if (into < 0) move -= n * into;
    }
    return out;
}

// A controller's move in three passes, up, sideways, then down, so that
// each meets the world the way a walker does; `lift` goes up first and
// comes down again at the end (to walk up a step).
PhysicsWorld::Moved PhysicsWorld::walk(const Candidates& c, Vec3 offset, Vec3 displacement, float lift,
                                       float walkable) {
    Moved out;
    out.offset = offset;
    const float up = std::max(displacement.y, 0.0f) + lift;
    float lifted = 0;
    if (up > 0) {
        const Moved u = slide(c, out.offset, {0, up, 0}, Pass::Up, walkable);
        lifted = std::max(0.0f, u.offset.y - out.offset.y - std::max(displacement.y, 0.0f));
        out.offset = u.offset;
        out.flags |= u.flags;
    }
    const Vec3 side = flat(displacement);
    if (side.sqr_length() > 0) {
        const Moved s = slide(c, out.offset, side, Pass::Side, walkable);
        out.offset = s.offset;
        out.flags |= s.flags;
        out.side_blocked = s.side_blocked;
    }
    const float down = std::max(-displacement.y, 0.0f) + lifted;
    if (down > 0) {
        const Moved d = slide(c, out.offset, {0, -down, 0}, Pass::Down, walkable);
        out.offset = d.offset;
        out.flags |= d.flags;
        out.ground_y = d.ground_y;
    }
    return out;
}

uint8_t PhysicsWorld::move_controller(CharacterController& cc, Vec3 displacement) {
    Transform& t = cc.transform();
    const Vec3 start = t.position();
    const int32_t self = cc.proxy_;
    cc.flags_ = kCollidedNone;
    if (!std::isfinite(displacement.sqr_length())) return kCollidedNone;
    if (self < 0) {
        // Not in the world (disabled): a plain move.
        t.set_position(start + displacement);
        return kCollidedNone;
    }
    update_moved();
    const float walkable = std::cos(std::clamp(cc.slope_limit, 0.0f, 90.0f) * kDegToRad);
    const float step = std::clamp(cc.step_offset, 0.0f, std::max(0.0f, cc.height));

    Candidates& c = scratch_;
    own_scratch_.assign(1, static_cast<uint32_t>(self));
    gather(c, own_scratch_, displacement.length() + step * 2);
    uint8_t flags = kCollidedNone;
    const Vec3 out = get_out(c, {}, nullptr, true, walkable, &flags);
    Moved m = walk(c, out, displacement, 0, walkable);
    // Blocked by something low: see whether going over it gets further, and
    // take that only if it ends standing on something.
    if (m.side_blocked && step > 0 && displacement.y <= 0) {
        const Moved over = walk(c, out, displacement, step + 2 * c.tolerance, walkable);
        const float got = flat(m.offset - out).length();
        const float got_over = flat(over.offset - out).length();
        const float feet = c.shapes.front().a.y - c.shapes.front().radius + out.y;
        if ((over.flags & kCollidedBelow) && over.ground_y <= feet + step + 2 * c.tolerance &&
            got_over > got + c.tolerance)
            m = over;
    }
    flags |= m.flags;
    if (m.offset.sqr_length() > 0) t.set_position(start + m.offset);
    reread(proxies_[static_cast<size_t>(self)]);
    const float dt = engine_.delta_time();
    cc.velocity_ = dt > 0 ? m.offset / dt : Vec3{};
    cc.flags_ = flags;
    return flags;
}

// ---- stepping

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
    ++work_.shape_tests;
    geom::Contact c;
    if (!geom::contact(a.shape, b.shape, margin, c)) return;
    Found f{pair_key(a.serial, b.serial), i, j, trigger, c};
    if (a.serial > b.serial) {
        // Keep `a` the older collider, with the normal still pointing at it.
        std::swap(f.a, f.b);
        f.contact.normal = -f.contact.normal;
    }
    out.push_back(f);
}

// The overlaps of what changed since the last step, each pair once and
// tested the way round it always was (a mover against what it may meet,
// two movers from the earlier place in the list); what changed nothing
// keeps its overlaps as they were, untested.
void PhysicsWorld::find_pairs(std::vector<Found>& out) {
    out.clear();
    narrow_tests_ = 0;
    if (contact_offset != looked_offset_) touch_all();
    looked_offset_ = contact_offset;
    if (++step_ == 0) {
        for (Proxy& p : proxies_) p.looked = 0;
        step_ = 1;
    }
    if (all_touched_) {
        all_touched_ = false;
        touched_.clear();
        for (uint32_t i = 0; i < proxies_.size(); ++i) {
            proxies_[i].touched = true;
            touched_.push_back(i);
        }
    }
    // Looked at in this order: a pair of two changed ones is tested by the
    // one that comes first.
    order_.clear();
    for (uint32_t i : touched_) {
        if (i >= proxies_.size()) continue;
        Proxy& p = proxies_[i];
        if (!p.touched || p.looked == step_) continue;
        p.touched = false;
        p.looked = step_;
        p.order = static_cast<uint32_t>(order_.size());
        order_.push_back(i);
    }
    touched_.clear();
    for (uint32_t k = 0; k < order_.size(); ++k) {
        const uint32_t i = order_[k];
        auto near = [&](uint32_t j) {
            if (j == i) return;
            const Proxy& other = proxies_[j];
            if (other.looked == step_ && other.order < k) return;  // tested from there
            const Proxy& me = proxies_[i];
            if (!me.mover && !other.mover) return;
            // The mover asks, the earlier of two movers.
            if (me.mover && (!other.mover || i < j))
                consider_pair(i, j, out);
            else
                consider_pair(j, i, out);
        };
        if (broad_phase_ == BroadPhase::AllPairs) {
            for (uint32_t j = 0; j < proxies_.size(); ++j) near(j);
        } else {
            const Proxy& me = proxies_[i];
            for_each_near(me.box.expanded(contact_offset), meets(me.layer), near);
        }
    }
    std::sort(out.begin(), out.end(), [](const Found& x, const Found& y) { return x.key < y.key; });
    // What the changed ones overlapped and no longer do.
    found_keys_.clear();
    for (const Found& f : out) found_keys_.push_back(f.key);
    ended_.clear();
    for (uint32_t i : order_)
        for (uint64_t key : proxies_[i].pairs)
            if (!std::binary_search(found_keys_.begin(), found_keys_.end(), key)) ended_.push_back(key);
    std::sort(ended_.begin(), ended_.end());
    ended_.erase(std::unique(ended_.begin(), ended_.end()), ended_.end());
}

// The listeners a collider's contacts are told to: on its own object, and
// on its body's object when the body sits above it.
PhysicsWorld::Listeners PhysicsWorld::listeners_of(Collider& c) const {
    Listeners out;
    auto add = [&out](const GameObject& o) {
        for (auto& comp : o.components())
            if (comp->created() && dynamic_cast<ContactListener*>(comp.get())) out.emplace_back(comp.get());
    };
    add(c.game_object());
    if (Rigidbody* body = c.attached_rigidbody(); body && &body->game_object() != &c.game_object())
        add(body->game_object());
    return out;
}

void PhysicsWorld::end_pair(Pair&& p) {
    Event e{Event::Kind::Exit, p.first, p.second, std::move(p.hear_first), std::move(p.hear_second), {}, {}};
    post(std::move(e));
}

void PhysicsWorld::add_pair(Pair&& p) {
    const uint64_t key = p.key;
    for (const Ref<Collider>& side : {p.first, p.second})
        if (Collider* c = side.get(); c && c->proxy_ >= 0)
            proxies_[static_cast<size_t>(c->proxy_)].pairs.push_back(key);
    pairs_.emplace(key, std::move(p));
}

PhysicsWorld::Pair PhysicsWorld::take_pair(uint64_t key) {
    auto it = pairs_.find(key);
    Pair p = std::move(it->second);
    pairs_.erase(it);
    for (const Ref<Collider>& side : {p.first, p.second})
        if (Collider* c = side.get(); c && c->proxy_ >= 0) drop_key(static_cast<uint32_t>(c->proxy_), key);
    return p;
}

void PhysicsWorld::drop_key(uint32_t proxy, uint64_t key) {
    std::vector<uint64_t>& keys = proxies_[proxy].pairs;
    auto it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end()) return;
    *it = keys.back();
    keys.pop_back();
}

// The step's changes in the order they are told: the trigger contacts that
// ended, those that began, then the solids that began to touch, each in
// the order of the colliders' age.
void PhysicsWorld::update_pairs(const std::vector<Found>& found) {
    std::vector<Pair> ended;
    std::vector<Pair> began;
    std::vector<Event> hits;
    auto velocity_of = [](const Proxy& p) {
        if (p.body) return p.body->velocity_before_;
        if (p.controller) return p.controller->velocity_;
        return Vec3{};
    };
    // Overlaps that turned from trigger to solid or back end, and begin
    // again as what they are now.
    for (const Found& f : found)
        if (auto it = pairs_.find(f.key); it != pairs_.end() && it->second.trigger != f.trigger)
            ended_.insert(std::upper_bound(ended_.begin(), ended_.end(), f.key), f.key);
    for (uint64_t key : ended_) {
        if (pairs_.count(key) == 0) continue;
        Pair p = take_pair(key);
        if (p.trigger) ended.push_back(std::move(p));
    }
    for (const Found& f : found) {
        if (pairs_.count(f.key) != 0) continue;
        const Proxy& pa = proxies_[f.a];
        const Proxy& pb = proxies_[f.b];
        if (!f.trigger) {
            Event e{Event::Kind::Hit,           pa.collider, pb.collider, listeners_of(*pa.collider),
                    listeners_of(*pb.collider), {},          {}};
            const Vec3 va = velocity_of(pa), vb = velocity_of(pb);
            e.as_first = {pb.collider,     pa.collider,      pb.collider->attached_rigidbody(),
                          f.contact.point, f.contact.normal, va - vb};
            e.as_second = {pa.collider,     pb.collider,       pa.collider->attached_rigidbody(),
                           f.contact.point, -f.contact.normal, vb - va};
            hits.push_back(std::move(e));
            Pair touching;
            touching.key = f.key;
            touching.first = pa.collider;
            touching.second = pb.collider;
            add_pair(std::move(touching));
            continue;
        }
        // The trigger's side hears first, then the collider that came in.
        Collider* first = pa.collider;
        Collider* second = pb.collider;
        if (pb.trigger && !pa.trigger) std::swap(first, second);
        Pair p{f.key, true, first, second, listeners_of(*first), listeners_of(*second)};
        began.push_back(p);
        add_pair(std::move(p));
    }
    for (Pair& p : ended) end_pair(std::move(p));
    for (const Pair& p : began)
        post({Event::Kind::Enter, p.first, p.second, p.hear_first, p.hear_second, {}, {}});
    for (Event& e : hits) post(std::move(e));
}

void PhysicsWorld::post(Event&& e) { events_.push_back(std::move(e)); }

// Tells what is waiting, oldest first. What the listeners cause meanwhile
// (the exits of a collider one of them switches off) joins the end of the
// queue, so it is told after everything that was already on its way.
void PhysicsWorld::deliver() {
    if (delivering_) return;
    delivering_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{delivering_};
    while (!events_.empty()) {
        Event e = std::move(events_.front());
        events_.pop_front();
        tell(e);
    }
}

void PhysicsWorld::tell(Event& e) {
    const char* step = e.kind == Event::Kind::Enter  ? "trigger enter"
                       : e.kind == Event::Kind::Exit ? "trigger exit"
                                                     : "collision enter";
    auto side = [&](const Listeners& hear, const Ref<Collider>& other, const Collision& hit) {
        for (const Ref<Component>& ref : hear) {
            Component* c = ref.get();
            Collider* o = other.get();
            if (!o) return;  // gone: there is nothing to name
            if (!c) continue;
            auto* listener = dynamic_cast<ContactListener*>(c);
            engine_.guarded(c, step, [&] {
                switch (e.kind) {
                    case Event::Kind::Enter:
                        listener->on_trigger_enter(*o);
                        break;
                    case Event::Kind::Exit:
                        listener->on_trigger_exit(*o);
                        break;
                    case Event::Kind::Hit:
                        listener->on_collision_enter(hit);
                        break;
                }
            });
        }
    };
    side(e.hear_first, e.second, e.as_first);
    side(e.hear_second, e.first, e.as_second);
}

void PhysicsWorld::on_physics_simulate(double dt) {
    work_ = {};
    update_moved();
    // Bodies and controllers may change what they are at any time (made
    // kinematic, a taller capsule); the rest only when they move.
    // Where they stand is known (a move would have marked them, and the
    // marked were read just now): only what they are is read again.
    const std::vector<uint32_t> movers = movers_;
    for (uint32_t i : movers) recheck(proxies_[i]);
    for (Rigidbody* b : bodies_)
        if (b) b->own_.clear();
    for (uint32_t i : movers_)
        if (Rigidbody* b = proxies_[i].body) b->own_.push_back(i);
    // In the order they came. Nothing but the world runs while they move,
    // so the list cannot change under the loop.
    for (Rigidbody* body : bodies_)
        if (body && body->is_active_and_enabled()) integrate(*body, static_cast<float>(dt));
    find_pairs(found_);
    update_pairs(found_);
    deliver();
}

}  // namespace uw

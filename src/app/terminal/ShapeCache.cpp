#include "app/terminal/ShapeCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/terminal/UiScreen.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace terminal {

using uw::geom::ShapeKind;

ShapeTest::ShapeTest(const uw::geom::Shape& s) : shape_(s) {
    if (s.kind == ShapeKind::Box) {
        axes_[0] = s.rotation * uw::Vec3{1, 0, 0};
        axes_[1] = s.rotation * uw::Vec3{0, 1, 0};
        axes_[2] = s.rotation * uw::Vec3{0, 0, 1};
    } else if (s.kind == ShapeKind::Capsule) {
        axis_ = s.b - s.a;
        length2_ = uw::dot(axis_, axis_);
    }
    r2_ = s.radius * s.radius;
}

bool ShapeTest::operator()(uw::Vec3 p) const {
    const uw::Vec3 d = p - shape_.a;
    switch (shape_.kind) {
        case ShapeKind::Sphere:
            return uw::dot(d, d) <= r2_;
        case ShapeKind::Capsule: {
            const float t = length2_ > 0 ? std::clamp(uw::dot(d, axis_) / length2_, 0.0f, 1.0f) : 0.0f;
            const uw::Vec3 off = d - axis_ * t;
            return uw::dot(off, off) <= r2_;
        }
        case ShapeKind::Box:
            if (shape_.radius > 0) return uw::geom::contains(shape_, p);
            return std::fabs(uw::dot(d, axes_[0])) <= shape_.half.x &&
                   std::fabs(uw::dot(d, axes_[1])) <= shape_.half.y &&
                   std::fabs(uw::dot(d, axes_[2])) <= shape_.half.z;
    }
    return false;
}

ShapeTest::Span ShapeTest::span(float y, float z, float& lo, float& hi) const {
    lo = -std::numeric_limits<float>::infinity();
    hi = std::numeric_limits<float>::infinity();
    if (shape_.kind == ShapeKind::Sphere) {
        const float dy = y - shape_.a.y, dz = z - shape_.a.z;
        const float left = r2_ - dy * dy - dz * dz;
        if (left < 0) return Span::Empty;
        const float w = std::sqrt(left);
        lo = shape_.a.x - w;
        hi = shape_.a.x + w;
        return Span::Between;
    }
    if (shape_.kind != ShapeKind::Box || shape_.radius > 0) return Span::Test;
    const float half[3] = {shape_.half.x, shape_.half.y, shape_.half.z};
    for (int i = 0; i < 3; ++i) {
        const uw::Vec3& a = axes_[i];
        // -h <= (x - cx) a.x + k <= h, with k from y and z.
        const float k = (y - shape_.a.y) * a.y + (z - shape_.a.z) * a.z;
        if (std::fabs(a.x) < 1e-6f) {
            if (std::fabs(k) > half[i]) return Span::Empty;
            continue;
        }
        float from = shape_.a.x + (-half[i] - k) / a.x, to = shape_.a.x + (half[i] - k) / a.x;
        if (from > to) std::swap(from, to);
        lo = std::max(lo, from);
        hi = std::min(hi, to);
    }
    return lo <= hi ? Span::Between : Span::Empty;
}

void ShapeCache::begin() {
    ++screen_;
    last_met_.clear();
    for (const Entry* e : met_) last_met_.push_back(const_cast<Entry*>(e));
    last_cursor_ = 0;
    met_.clear();
    cursor_ = 0;
    // What has not been met for a while (a finished mission's content, a
    // destroyed crate) is let go, so the cache never outgrows the scene.
    constexpr uint64_t kForgetAfter = 64;
    if (screen_ % kForgetAfter == 0) {
        last_met_.clear();
        for (auto it = entries_.begin(); it != entries_.end();)
            it = it->second.seen + kForgetAfter < screen_ ? entries_.erase(it) : std::next(it);
    }
}

bool ShapeCache::same_chain(const uw::GameObject& o, Entry& e) {
    bool same = e.depth >= 0;
    int depth = 0;
    for (const uw::GameObject* p = &o; p; p = p->parent(), ++depth) {
        if (depth == kDepth) {
            e.depth = -1;
            return false;
        }
        const uw::Transform& t = p->transform();
        Level& kept = e.chain[static_cast<size_t>(depth)];
        const Level now{p, t.local_position(), t.local_rotation(), t.local_scale()};
        if (same && depth < e.depth && kept == now) continue;
        same = false;
        kept = now;
    }
    same = same && depth == e.depth;
    e.depth = depth;
    return same;
}

uw::WorldPose ShapeCache::pose_of(const Entry& e) {
    // From the root down, once per level, the way each transform reads its
    // own through its parent's.
    uw::WorldPose pose;
    for (int k = e.depth - 1; k >= 0; --k) {
        const Level& l = e.chain[static_cast<size_t>(k)];
        if (k == e.depth - 1) {
            pose = {l.position, l.rotation, l.scale};
            continue;
        }
        pose.position = pose.position + pose.rotation * uw::scale(pose.scale, l.position);
        pose.rotation = (pose.rotation * l.rotation).normalized();
        pose.scale = uw::scale(l.scale, pose.scale);
    }
    return pose;
}

const CachedShape& ShapeCache::shape_of(const uw::Collider& c) {
    const uint64_t handle = handle_key(&c);
    Entry* found = nullptr;
    if (last_cursor_ < last_met_.size() && last_met_[last_cursor_]->handle == handle)
        found = last_met_[last_cursor_++];
    if (!found) {
        found = &entries_[handle];
        found->handle = handle;
    }
    Entry& e = *found;
    if (e.seen != screen_) {
        e.seen = screen_;
        met_.push_back(&e);
    }
    const uw::Collider::ShapeKey key = c.shape_key();
    const bool same = same_chain(c.game_object(), e) && key == e.key && e.shape.collider == &c;
    e.shape.collider = &c;
    e.shape.object = &c.game_object();
    e.shape.trigger = c.is_trigger;
    if (same) return e.shape;
    e.key = key;
    e.shape.shape = e.depth > 0 ? c.shape_at(pose_of(e)) : c.world_shape();
    e.shape.box = uw::geom::bounds(e.shape.shape);
    e.shape.test = ShapeTest(e.shape.shape);
    e.shape.runs_ok = false;
    e.shape.loose_ = -1;
    return e.shape;
}

bool CachedShape::loose() const {
    if (loose_ < 0) {
        const uw::Rigidbody* body = collider ? collider->attached_rigidbody() : nullptr;
        loose_ = body && !body->is_kinematic ? 1 : 0;
    }
    return loose_ == 1;
}

const CachedShape* ShapeCache::met(const uw::Collider& c) const {
    // A few steps on from the last one, past colliders drawn as something
    // else (a character's), before a look-up by handle.
    constexpr size_t kLookAhead = 8;
    for (size_t k = cursor_; k < met_.size() && k < cursor_ + kLookAhead; ++k)
        if (met_[k]->shape.collider == &c) {
            cursor_ = k + 1;
            return &met_[k]->shape;
        }
    const auto it = entries_.find(handle_key(&c));
    return it == entries_.end() || it->second.seen != screen_ ? nullptr : &it->second.shape;
}

namespace {

// Whether the ray enters the box within `reach`.
bool ray_meets(const uw::geom::Aabb& b, uw::Vec3 o, uw::Vec3 d, float reach) {
    float lo = 0, hi = reach;
    const float origin[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
    const float mins[3] = {b.min.x, b.min.y, b.min.z}, maxs[3] = {b.max.x, b.max.y, b.max.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(dir[i]) < 1e-12f) {
            if (origin[i] < mins[i] || origin[i] > maxs[i]) return false;
            continue;
        }
        float t0 = (mins[i] - origin[i]) / dir[i], t1 = (maxs[i] - origin[i]) / dir[i];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi) return false;
    }
    return true;
}

}  // namespace

bool ShapeCache::raycast(uw::Vec3 origin, uw::Vec3 direction, float reach, const uw::GameObject* ignore,
                         uw::Vec3& point, const uw::GameObject*& hit) const {
    const uw::Vec3 dir = direction.normalized();
    if (dir.sqr_length() < 0.5f) return false;
    float best = reach;
    hit = nullptr;
    for (const Entry* e : met_) {
        const CachedShape& s = e->shape;
        if (s.trigger || !ray_meets(s.box, origin, dir, best)) continue;
        if (ignore && (s.object == ignore || ignore->is_ancestor_of(*s.object))) continue;
        float t = 0;
        uw::Vec3 normal;
        if (!uw::geom::raycast(s.shape, origin, dir, best, t, normal) || (hit && t >= best)) continue;
        best = t;
        hit = s.object;
    }
    if (!hit) return false;
    point = origin + dir * best;
    return true;
}

}  // namespace terminal

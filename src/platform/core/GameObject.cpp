#include "platform/core/GameObject.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace uw {

// ---------------------------------------------------------------- Transform

Vec3 Transform::lossy_scale() const {
    if (!pose_kept_) work_out_pose();
    return world_scale_;
}

void Transform::forget_pose() {
    // Nothing below a pose that is not kept is kept either.
    if (!pose_kept_) return;
    // Cleared before the children are visited. The early return above holds because
    // work_out_pose() always makes the parent's pose kept before the child's, so a kept child
    // implies a kept parent.
    pose_kept_ = false;
    for (GameObject* child : owner_.children()) child->transform().forget_pose();
}

// Const because it fills only the mutable cache. It recurses upward until it meets a kept pose or
// a root, so a read after a change recomputes just the stale part of the chain.
void Transform::work_out_pose() const {
    if (const GameObject* p = owner_.parent()) {
        const Transform& up = p->transform();
        if (!up.pose_kept_) up.work_out_pose();
        // The parent's scale applies first, then its rotation, then its position. With a parent at
        // x = 10, unrotated and scaled by 2, a local x of 1 gives 10 + 2 * 1 = 12.
        world_position_ =
            up.world_position_ + up.world_rotation_ * uw::scale(up.world_scale_, local_position_);
        world_rotation_ = (up.world_rotation_ * local_rotation_).normalized();
        // Scales multiply per axis and ignore rotation, so under a rotated parent with uneven
        // scale this is only an approximation of the true shape.
        world_scale_ = uw::scale(local_scale_, up.world_scale_);
    } else {
        world_position_ = local_position_;
        world_rotation_ = local_rotation_;
        world_scale_ = local_scale_;
    }
    pose_kept_ = true;
}

void Transform::world_pose(Vec3& position, Quat& rotation, Vec3& scale) const {
    if (!pose_kept_) work_out_pose();
    position = world_position_;
    rotation = world_rotation_;
    scale = world_scale_;
}

Vec3 Transform::transform_point(Vec3 local) const {
    Vec3 p, s;
    Quat r;
    world_pose(p, r, s);
    return p + r * uw::scale(s, local);
}

Vec3 Transform::inverse_transform_point(Vec3 world) const {
    Vec3 p, s;
    Quat r;
    world_pose(p, r, s);
    const Vec3 v = r.inverse() * (world - p);
    // Undoes transform_point() in reverse order. An axis scaled to zero has no inverse, so it
    // yields 0 instead of an infinity or NaN that would spread into local positions through
    // set_position().
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

Vec3 Transform::position() const {
    if (!pose_kept_) work_out_pose();
    return world_position_;
}

void Transform::set_position(Vec3 world) {
    GameObject* p = owner_.parent();
    set_local_position(p ? p->transform().inverse_transform_point(world) : world);
}

Quat Transform::rotation() const {
    if (!pose_kept_) work_out_pose();
    return world_rotation_;
}

void Transform::set_rotation(Quat world) {
    GameObject* p = owner_.parent();
    set_local_rotation(p ? p->transform().rotation().inverse() * world : world);
}

void Transform::look_at(Vec3 point, Vec3 up) {
    const Vec3 dir = point - position();
    // The length is squared, so this skips points nearer than about 1e-6 units, where no direction
    // can be derived.
    if (dir.sqr_length() < 1e-12f) return;
    set_rotation(Quat::look_rotation(dir, up));
}

void Transform::translate(Vec3 delta, bool self_space) {
    set_position(position() + (self_space ? rotation() * delta : delta));
}

void Transform::rotate(Vec3 euler_deg, bool self_space) {
    const Quat r = Quat::from_euler(euler_deg);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (self_space)
        set_local_rotation(local_rotation_ * r);
    else
        set_rotation(r * rotation());
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)) {}

// Defined here, where Component is a complete type, because destroying the owned components needs
// its destructor.
GameObject::~GameObject() = default;

void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    if (!scene_.running() || destroying_) return;
    // Under an inactive parent the own flag changes but the hierarchy state does not, so the
    // engine hears nothing. The engine is called only when the effective state flips.
    const bool now = active && (!parent_ || parent_->active_in_hierarchy_);
    if (now != active_in_hierarchy_) Engine::current().on_active_changed(*this, now);
}

// Inactive children are found too. For "Panel/Button" the first pass finds Panel and the second
// looks for Button below it. An empty path gives null.
GameObject* GameObject::find_child(std::string_view name_or_path) const {
    const GameObject* at = this;
    while (!name_or_path.empty()) {
        const size_t slash = name_or_path.find('/');
        const std::string_view part = name_or_path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* c : at->children_)
            if (c->name_ == part) {
                // The first match in child order is final: with two children named Panel, only the
                // first one is searched for the rest of the path.
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        name_or_path.remove_prefix(slash + 1);
    }
    return at == this ? nullptr : const_cast<GameObject*>(at);
}

bool GameObject::is_ancestor_of(const GameObject& other) const {
    for (const GameObject* p = other.parent_; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

void GameObject::detach_child(GameObject* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
}

void GameObject::set_parent(GameObject* parent, bool keep_world_pose) {
    if (parent == parent_) return;
    if (parent == this || (parent && is_ancestor_of(*parent))) {
        if (Engine* e = Engine::current_or_null())
            e->log().error("cannot make \"" + parent->path() + "\" the parent of its ancestor \"" + path() +
                           "\"");
        return;
    }
    const Vec3 world_pos = transform_.position();
    const Quat world_rot = transform_.rotation();
    const Vec3 world_scale = transform_.lossy_scale();

    for (GameObject* a = parent_; a && watched_; a = a->parent_) a->watched_ -= watched_;
    if (parent_)
        parent_->detach_child(this);
    else
        scene_.drop_root(this);
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    else
        scene_.adopt_root(this);
    transform_.forget_pose();
    for (GameObject* a = parent_; a && watched_; a = a->parent_) a->watched_ += watched_;
    if (watched_) tell_watcher_of_parent();

    if (keep_world_pose) {
        transform_.set_position(world_pos);
        transform_.set_rotation(world_rot);
        const Vec3 ps = parent_ ? parent_->transform_.lossy_scale() : Vec3::one();
        auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
        transform_.set_local_scale(
            {div(world_scale.x, ps.x), div(world_scale.y, ps.y), div(world_scale.z, ps.z)});
    }
    if (!scene_.running() || destroying_) return;
    const bool now = active_self_ && (!parent_ || parent_->active_in_hierarchy_);
    if (now != active_in_hierarchy_) Engine::current().on_active_changed(*this, now);
}

void GameObject::watch_transform(TransformWatcher& watcher) {
    scene_.transform_watcher_ = &watcher;
    // Counting on every ancestor lets Transform::changed() decide from its own object's count
    // alone whether a move affects anything watched below.
    for (GameObject* o = this; o; o = o->parent_) ++o->watched_;
}

void GameObject::unwatch_transform() {
    // The count is unsigned, so going below zero would wrap to a huge number.
    if (watched_ == 0) return;
    for (GameObject* o = this; o; o = o->parent_) --o->watched_;
}

void GameObject::tell_watcher() {
    if (TransformWatcher* w = scene_.transform_watcher_) w->transform_changed(*this);
}

void GameObject::tell_watcher_of_parent() {
    if (TransformWatcher* w = scene_.transform_watcher_) w->parent_changed(*this);
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // Set before the engine is told, so the component already knows its object when on_attach()
    // runs.
    c->object_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (scene_.running() && active_in_hierarchy_ && !destroying_) Engine::current().on_attach(ref);
}

Component* GameObject::get_component(const TypeInfo& type) const {
    // Components are tried in the order they were attached, and the first match wins.
    for (auto& c : components_)
        if (c->type().is_a(type)) return c.get();
    return nullptr;
}

// Only sets flags, parent before children, and makes no engine calls.
void GameObject::refresh_active(bool parent_active) {
    active_in_hierarchy_ = active_self_ && parent_active;
    for (GameObject* c : children_) c->refresh_active(active_in_hierarchy_);
}

std::string to_text(const GameObject* o) { return o ? o->name() + " (GameObject)" : "null"; }

UW_DESCRIBE(GameObject, NoBase) {
    // "active" reads the hierarchy state but writes the own flag, so after setting true it still
    // reads false under an inactive parent; "activeSelf" reads the own flag. Properties given one
    // function can only be read.
    d.property<std::string>(
         "name", [](GameObject& o) { return o.name(); },
         [](GameObject& o, std::string v) { o.set_name(std::move(v)); })
        .property<std::string>(
            "tag", [](GameObject& o) { return o.tag(); },
            [](GameObject& o, std::string v) { o.set_tag(std::move(v)); })
        .property<bool>(
            "active", [](GameObject& o) { return o.active_in_hierarchy(); },
            [](GameObject& o, bool v) { o.set_active(v); })
        .property<bool>("activeSelf", [](GameObject& o) { return o.active_self(); })
        .property<int32_t>(
            "layer", [](GameObject& o) { return static_cast<int32_t>(o.layer()); },
            [](GameObject& o, int32_t v) { o.set_layer(v); })
        .property<Vec3>(
            "position", [](GameObject& o) { return o.transform().position(); },
            [](GameObject& o, Vec3 v) { o.transform().set_position(v); })
        .property<Vec3>(
            "localPosition", [](GameObject& o) { return o.transform().local_position(); },
            [](GameObject& o, Vec3 v) { o.transform().set_local_position(v); })
        .property<Vec3>(
            "eulerAngles", [](GameObject& o) { return o.transform().euler_angles(); },
            [](GameObject& o, Vec3 v) { o.transform().set_euler_angles(v); })
        .property<Vec3>(
            "localEulerAngles", [](GameObject& o) { return o.transform().local_euler_angles(); },
            [](GameObject& o, Vec3 v) { o.transform().set_local_euler_angles(v); })
        .property<Vec3>(
            "localScale", [](GameObject& o) { return o.transform().local_scale(); },
            [](GameObject& o, Vec3 v) { o.transform().set_local_scale(v); })
        .property<Vec3>("forward", [](GameObject& o) { return o.transform().forward(); })
        .property<Ref<GameObject>>("parent", [](GameObject& o) { return Ref<GameObject>(o.parent()); })
        .property<std::string>("path", [](GameObject& o) { return o.path(); })
        .property<int32_t>("childCount", [](GameObject& o) { return static_cast<int32_t>(o.child_count()); });
}

}  // namespace uw

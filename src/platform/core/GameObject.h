#pragma once
// Scene objects: name, tag, active flags, hierarchy, transform and the
// components attached to them.

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace uw {

class Component;
class Scene;
class GameObject;
template <class T>
class Describe;

// Told when a watched object may stand somewhere new in the world: its own
// transform or an ancestor's was set, or it or an ancestor got a new
// parent. Whatever keeps copies of where objects stand watches the objects
// it copies, so it hears of a move at once instead of reading every object
// again to find the few that moved.
class TransformWatcher {
public:
    // `moved` is the object whose transform or parent changed; the watched
    // objects that moved with it are `moved` and those below it.
    virtual void transform_changed(GameObject& moved) = 0;
    // A new parent: it may also belong to something else now.
    virtual void parent_changed(GameObject& moved) { transform_changed(moved); }

protected:
    ~TransformWatcher() = default;
};

// Position, rotation and scale of a scene object, local to its parent.
// World values are computed through the parent chain on demand.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 position() const;
    void set_position(Vec3 world);
    Quat rotation() const;
    void set_rotation(Quat world);
    Vec3 euler_angles() const { return rotation().euler_angles(); }
    void set_euler_angles(Vec3 deg) { set_rotation(Quat::from_euler(deg)); }

    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p) {
        if (same_bits(p, local_position_)) return;
        local_position_ = p;
        changed();
    }
    Quat local_rotation() const { return local_rotation_; }
    void set_local_rotation(Quat q) {
        const Quat n = q.normalized();
        if (same_bits(n, local_rotation_)) return;
        local_rotation_ = n;
        changed();
    }
    Vec3 local_euler_angles() const { return local_rotation_.euler_angles(); }
    void set_local_euler_angles(Vec3 deg) { set_local_rotation(Quat::from_euler(deg)); }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s) {
        if (same_bits(s, local_scale_)) return;
        local_scale_ = s;
        changed();
    }
    Vec3 lossy_scale() const;
    // Position, rotation and scale in the world at once.
    void world_pose(Vec3& position, Quat& rotation, Vec3& scale) const;

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    // Turns the forward axis toward `point` (pitch included), keeping the
    // up axis as near to `up` as it can. Looking at its own position does
    // nothing.
    void look_at(Vec3 point, Vec3 up = Vec3::up());
    // Moves along the object's own axes (self) or the world's.
    void translate(Vec3 delta, bool self_space = true);
    void rotate(Vec3 euler_deg, bool self_space = true);

    Vec3 transform_point(Vec3 local) const;
    Vec3 inverse_transform_point(Vec3 world) const;
    Vec3 transform_direction(Vec3 local) const { return rotation() * local; }
    Vec3 inverse_transform_direction(Vec3 world) const { return rotation().inverse() * world; }

private:
    friend class GameObject;
    void changed();
    // Set to what it already is, to the bit: nothing moved, and nobody need
    // hear of it (a gunman turning to face the player it already faces).
    static bool same_bits(float a, float b) {
        return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    }
    static bool same_bits(Vec3 a, Vec3 b) {
        return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z);
    }
    static bool same_bits(Quat a, Quat b) {
        return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.z, b.z) && same_bits(a.w, b.w);
    }
    // The pose in the world is kept from one change to the next: a frame
    // asks for the positions of the same few moving things many times (every
    // gunman aims at the player, every collider of a moving car is re-read).
    // A kept pose stands for its parent's too: a change forgets its own and
    // every kept one below it, and a pose is worked out from its parent's.
    void forget_pose();
    void work_out_pose() const;
    GameObject& owner_;
    Vec3 local_position_{};
    Quat local_rotation_{};
    Vec3 local_scale_{1, 1, 1};
    mutable Vec3 world_position_{};
    mutable Quat world_rotation_{};
    mutable Vec3 world_scale_{1, 1, 1};
    mutable bool pose_kept_ = false;
};

class GameObject final : public Object {
public:
    static const TypeInfo& static_type();
    static const char* static_type_name() { return "GameObject"; }
    static void describe(Describe<GameObject>& d);
    const TypeInfo& type() const override { return static_type(); }

    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const override { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    // Whoever keeps copies of where the object stands keeps its layer too:
    // they hear of a new one as of a move.
    void set_layer(int l) {
        if (l == layer_) return;
        layer_ = l;
        if (watched_ != 0) tell_watcher();
    }

    // Own flag, and whether the object and all its ancestors are active.
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    Scene& scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    size_t child_count() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // A direct child by name, or a path of names ("Panel/Button").
    GameObject* find_child(std::string_view name_or_path) const;
    // Keeps the world pose (true) or the local values (false). A null
    // parent moves the object to the scene root.
    void set_parent(GameObject* parent, bool keep_world_pose = true);
    bool is_ancestor_of(const GameObject& other) const;
    // "Canvas/LevelComplete/Next"
    std::string path() const;

    // Adds a component. On an object that is active in the hierarchy of the
    // running scene the component is created (and enabled) at once;
    // otherwise that happens when the object is first activated.
    template <class T>
    T& add_component() {
        auto c = std::make_unique<T>();
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // On this object or its descendants, depth first; inactive descendants
    // only when asked.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (auto* t = get_component<T>()) return t;
        for (GameObject* ch : children_) {
            if (!include_inactive && !ch->active_in_hierarchy()) continue;
            if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        collect_in_children<T>(out, include_inactive);
        return out;
    }
    // On this object or its ancestors, nearest first.
    template <class T>
    T* get_component_in_parent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->get_component<T>()) return t;
        return nullptr;
    }
    Component* get_component(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Watching where this object stands: the scene's watcher (one per
    // scene) hears of every change that may move it. Each watch is undone
    // by one unwatch.
    void watch_transform(TransformWatcher& watcher);
    void unwatch_transform();
    // Watches on this object and on the objects below it.
    uint32_t transform_watches() const { return watched_; }

private:
    friend class Scene;
    friend class Component;
    friend class Engine;
    friend class Transform;
    template <class T>
    void collect_in_children(std::vector<T*>& out, bool include_inactive) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (GameObject* ch : children_)
            if (include_inactive || ch->active_in_hierarchy())
                ch->collect_in_children<T>(out, include_inactive);
    }
    void attach(std::unique_ptr<Component> c);
    void detach_child(GameObject* child);
    void refresh_active(bool parent_active);
    void tell_watcher();
    void tell_watcher_of_parent();

    Scene& scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;  // set when the scene runs
    bool destroying_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t watched_ = 0;
    Transform transform_{*this};
};

inline void Transform::changed() {
    if (pose_kept_) forget_pose();
    if (owner_.watched_ != 0) owner_.tell_watcher();
}

// Text form of an object in diagnostic lines: "Name (GameObject)".
std::string to_text(const GameObject* o);

}  // namespace uw

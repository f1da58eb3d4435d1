#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeInfo.h"

namespace uw {

Scene::Scene(int build_index, std::string name) : build_index_(build_index), name_(std::move(name)) {}

Scene::~Scene() = default;

GameObject& Scene::create_object(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    // Taken before the move; it stays good because the object itself does not move when its owner
    // does.
    GameObject& o = *obj;
    owned_.push_back(std::move(obj));
    o.parent_ = parent;
    if (parent)
        parent->children_.push_back(&o);
    else
        roots_.push_back(&o);
    // A new object has no components yet, so becoming active needs no calls.
    o.active_in_hierarchy_ = running_ && (!parent || parent->active_in_hierarchy_);
    return o;
}

void Scene::adopt_root(GameObject* o) { roots_.push_back(o); }

void Scene::drop_root(GameObject* o) {
    auto it = std::find(roots_.begin(), roots_.end(), o);
    // Erasing in place keeps the other roots in scene order; an object that is not a root is
    // ignored.
    if (it != roots_.end()) roots_.erase(it);
}

// Hands over the memory only: roots_ and the child lists are left as they are, so the caller must
// unlink the object itself.
std::unique_ptr<GameObject> Scene::take(GameObject* o) {
    for (auto& p : owned_)
        if (p.get() == o) {
            std::unique_ptr<GameObject> out = std::move(p);
            // The last entry fills the gap. If p is the last entry, it was emptied above, so
            // moving it onto itself does nothing.
            p = std::move(owned_.back());
            owned_.pop_back();
            return out;
        }
    return nullptr;
}

std::vector<GameObject*> Scene::all_objects() const {
    std::vector<GameObject*> out;
    // Nothing changes while the list is made: no copies of the child lists.
    first_object([&](GameObject* o) {
        out.push_back(o);
        return false;
    });
    return out;
}

GameObject* Scene::find_with_tag(std::string_view tag) const {
    return first_object([&](GameObject* o) { return o->active_in_hierarchy() && o->tag() == tag; });
}

std::vector<GameObject*> Scene::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for_each_object([&](GameObject* o) {
        if (o->active_in_hierarchy() && o->tag() == tag) out.push_back(o);
    });
    return out;
}

GameObject* Scene::find_path(std::string_view path) const {
    const size_t slash = path.find('/');
    // Without a slash the count is npos, which takes the whole path as the root's name.
    const std::string_view root = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (r->name() != root) continue;
        if (slash == std::string_view::npos) return r;
        // Roots may share a name, so a miss under one goes on to the next.
        // "Canvas/LevelComplete/Next" asks each "Canvas" for "LevelComplete/Next".
        if (GameObject* c = r->find_child(path.substr(slash + 1))) return c;
    }
    return nullptr;
}

GameObject* Scene::find_named(std::string_view name) const {
    return first_object([&](GameObject* o) { return o->name() == name; });
}

Component* Scene::find_first(const TypeInfo& type) const {
    Component* found = nullptr;
    for (bool active_pass : {true, false}) {
        first_object([&](GameObject* o) {
            if (o->active_in_hierarchy() != active_pass) return false;
            found = o->get_component(type);
            return found != nullptr;
        });
        if (found) break;
    }
    return found;
}

void SceneRegistry::add(int build_index, std::string name, SceneBuilder builder) {
    // Adding an index again replaces its earlier entry.
    scenes_[build_index] = Entry{std::move(name), std::move(builder)};
}

const std::string& SceneRegistry::name_of(int build_index) const {
    // Static, so the reference returned for an unknown index outlives the call.
    static const std::string none;
    auto it = scenes_.find(build_index);
    return it == scenes_.end() ? none : it->second.name;
}

std::unique_ptr<Scene> SceneRegistry::build(int build_index) const {
    auto it = scenes_.find(build_index);
    if (it == scenes_.end()) return nullptr;
    auto scene = std::make_unique<Scene>(build_index, it->second.name);
    // The scene is not running yet, so objects the builder creates start out inactive in the
    // hierarchy.
    it->second.builder(*scene);
    return scene;
}

std::vector<int> SceneRegistry::indices() const {
    std::vector<int> out;
    // The map is sorted by key, so the indices come out ascending.
    for (auto& [i, _] : scenes_) out.push_back(i);
    return out;
}

}  // namespace uw

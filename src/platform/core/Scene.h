#pragma once
// A scene: the objects of one build index, built by a builder function the
// way a scene author would in an editor, and run by the engine.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

namespace uw {

class Component;
class TypeInfo;

class Scene {
public:
    Scene(int build_index, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int build_index() const { return build_index_; }
    const std::string& name() const { return name_; }
    // True once the engine has made this the running scene.
    bool running() const { return running_; }

    // A new object at the root or under `parent`, active by its own flag.
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    const std::vector<GameObject*>& roots() const { return roots_; }

    // Every object in scene order (depth first, parents before children).
    std::vector<GameObject*> all_objects() const;
    template <class Fn>
    void for_each_object(Fn&& fn) const {
        for (GameObject* r : roots_) visit(r, fn);
    }
    // The first object in scene order for which `found` holds, looking no
    // further once it is found; `found` must change no object (the walk
    // takes no copies of the child lists).
    template <class Fn>
    GameObject* first_object(Fn&& found) const {
        for (GameObject* r : roots_)
            if (GameObject* o = first_below(r, found)) return o;
        return nullptr;
    }

    // The first object active in the hierarchy with this tag.
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    // An object by its path from the root ("Canvas/LevelComplete/Next"),
    // active or not.
    GameObject* find_path(std::string_view path) const;
    // The first object named so, in scene order, active or not.
    GameObject* find_named(std::string_view name) const;

    // The first component of a type in scene order; on active objects only,
    // unless asked. By description, active objects come first, then the rest.
    template <class T>
    T* find_first(bool include_inactive = false) const {
        T* found = nullptr;
        first_object([&](GameObject* o) {
            if (!include_inactive && !o->active_in_hierarchy()) return false;
            found = o->get_component<T>();
            return found != nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> find_all(bool include_inactive = false) const {
        std::vector<T*> out;
        for_each_object([&](GameObject* o) {
            if (!include_inactive && !o->active_in_hierarchy()) return;
            for (T* c : o->get_components<T>()) out.push_back(c);
        });
        return out;
    }
    Component* find_first(const TypeInfo& type) const;

private:
    friend class GameObject;
    friend class Engine;
    template <class Fn>
    static void visit(GameObject* o, Fn& fn) {
        fn(o);
        // Children may change while visiting; walk a copy.
        const std::vector<GameObject*> kids = o->children();
        for (GameObject* c : kids) visit(c, fn);
    }
    template <class Fn>
    static GameObject* first_below(GameObject* o, Fn& found) {
        if (found(o)) return o;
        for (GameObject* c : o->children())
            if (GameObject* f = first_below(c, found)) return f;
        return nullptr;
    }
    void adopt_root(GameObject* o);
    void drop_root(GameObject* o);
    std::unique_ptr<GameObject> take(GameObject* o);  // hands the object's memory over

    int build_index_;
    std::string name_;
    bool running_ = false;
    TransformWatcher* transform_watcher_ = nullptr;
    std::vector<GameObject*> roots_;
    std::vector<std::unique_ptr<GameObject>> owned_;
};

// A scene builder: fills an empty scene with its objects.
using SceneBuilder = std::function<void(Scene&)>;

// The game's scenes by build index.
class SceneRegistry {
public:
    void add(int build_index, std::string name, SceneBuilder builder);
    bool has(int build_index) const { return scenes_.count(build_index) != 0; }
    const std::string& name_of(int build_index) const;
    std::unique_ptr<Scene> build(int build_index) const;
    std::vector<int> indices() const;

private:
    struct Entry {
        std::string name;
        SceneBuilder builder;
    };
    std::map<int, Entry> scenes_;
};

// A running asynchronous scene load. Progress rises to 0.9 over the load
// time, in real time (it goes on at time scale 0); then the scene is
// replaced at the next frame boundary and the load is done. A later load
// request supersedes it: it never switches, and whoever waits for it goes
// on.
class SceneLoad {
public:
    SceneLoad(int build_index, double started_real, double load_time)
        : build_index_(build_index), started_(started_real), load_time_(load_time) {}
    int build_index() const { return build_index_; }
    float progress() const { return done_ ? 1.0f : progress_; }
    bool is_done() const { return done_; }
    // Loaded as far as it goes before the switch (progress 0.9).
    bool ready() const { return ready_; }
    // Dropped for a later load request; it will never be done.
    bool superseded() const { return superseded_; }
    // Done, or superseded: nothing more will come of it.
    bool ended() const { return done_ || superseded_; }

private:
    friend class Engine;
    int build_index_;
    double started_;
    double load_time_;
    float progress_ = 0;
    bool ready_ = false;
    bool done_ = false;
    bool superseded_ = false;
};

using AsyncLoad = std::shared_ptr<SceneLoad>;

}  // namespace uw

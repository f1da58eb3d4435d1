#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace uw {

namespace {

// Parents come before their children, and inactive objects are included.
void collect_subtree(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (GameObject* c : o->children()) collect_subtree(c, out);
}

std::vector<Ref<Component>> component_refs(const GameObject& o) {
    std::vector<Ref<Component>> out;
    out.reserve(o.components().size());
    for (auto& c : o.components()) out.emplace_back(c.get());
    return out;
}

// The object's components as they are now, into `out`. Whatever the calls
// made on them do, their memory stays until the end of the frame (the
// destroyed wait in the graveyard): one destroyed meanwhile reads as
// having no handles. Cheaper than a handle each, which a scene's load and
// teardown would take for every component several times over.
void components_now(const GameObject& o, std::vector<Component*>& out) {
    out.clear();
    for (auto& c : o.components()) out.push_back(c.get());
}
}  // namespace

Engine::Engine(EngineOptions options)
    : random_(options.seed),
      scheduler_(*this),
      frame_time_(options.frame_time),
      load_time_(options.load_time) {
    assert(!current_ && "one engine at a time");
    current_ = this;
}

Engine::~Engine() {
    feed_listener_ = nullptr;  // the teardown's doings are the game's own
    if (scene_) {
        end_scene(*scene_);
        dead_scenes_.push_back(std::move(scene_));
    }
    release_graveyard();
    by_slot_.clear();
    while (!services_.empty()) services_.pop_back();
    current_ = nullptr;
}

float Engine::delta_time() const {
    // Code run within a physics step sees the fixed step, so the same movement formula works in
    // both kinds of step.
    return in_physics_ ? static_cast<float>(fixed_delta_time()) : last_delta_;
}

void Engine::set_time_scale(float s) { time_scale_ = std::max(0.0f, s); }

size_t Engine::next_service_slot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void Engine::add_service(size_t slot, std::unique_ptr<Service> s) {
    Service* raw = s.get();
    if (by_slot_.size() <= slot) by_slot_.resize(slot + 1, nullptr);
    if (Service* old = by_slot_[slot]) {
        std::replace(service_order_.begin(), service_order_.end(), old, raw);
        for (auto& owned : services_)
            if (owned.get() == old) owned = std::move(s);
    } else {
        services_.push_back(std::move(s));
        service_order_.push_back(raw);
    }
    by_slot_[slot] = raw;
    if (scene_ && scene_->running()) raw->on_scene_loaded(*scene_);
}

// ---------------------------------------------------------------- scenes

void Engine::load_scene(int build_index) {
    if (!registry_.has(build_index)) {
        log_.error("scene " + std::to_string(build_index) + " is not in the build");
        return;
    }
    // Only the latest request counts. An index that is not in the build returns above and leaves
    // an earlier request standing.
    supersede_pending_load();
    pending_index_ = build_index;
}

AsyncLoad Engine::load_scene_async(int build_index) {
    auto load = std::make_shared<SceneLoad>(build_index, real_time_, load_time_);
    if (!registry_.has(build_index)) {
        log_.error("scene " + std::to_string(build_index) + " is not in the build");
        return load;  // never finishes, like a load of nothing
    }
    supersede_pending_load();
    pending_index_ = build_index;
    pending_async_ = load;
    return load;
}

// Marks the waiting load as superseded and tells the scheduler it is finished, so that sequences
// awaiting it are not left waiting for a load that will not be carried out.
void Engine::supersede_pending_load() {
    if (!pending_async_) return;
    const AsyncLoad old = std::move(pending_async_);
    old->superseded_ = true;
    scheduler_.load_finished(old.get());
}

Scene& Engine::run_scene(std::unique_ptr<Scene> scene) {
    // Read before the scene is moved away in the next call.
    const int index = scene->build_index();
    replace_scene(index, std::move(scene));
    return *scene_;
}

void Engine::finish_pending_load() {
    if (pending_index_ < 0) return;
    // An asynchronous load becomes ready later in step() than this check, so its switch comes in
    // the following frame at the earliest.
    if (pending_async_ && !pending_async_->ready_) return;
    const int index = pending_index_;
    AsyncLoad load = std::move(pending_async_);
    // The request is cleared before the switch: a component of the new scene may ask for another
    // load while it is created, and clearing afterwards would lose that request.
    pending_index_ = -1;
    // Done by the time the new scene's components are created: one of them
    // awaiting the load that brought it in goes straight on.
    if (load) load->done_ = true;
    replace_scene(index, nullptr);
    if (load) scheduler_.load_finished(load.get());
}

void Engine::replace_scene(int build_index, std::unique_ptr<Scene> built) {
    if (scene_) {
        for (Service* s : service_order_) s->on_scene_unloading(*scene_);
        end_scene(*scene_);
        dead_scenes_.push_back(std::move(scene_));
    }
    scene_ = built ? std::move(built) : registry_.build(build_index);
    scene_->running_ = true;
    for (Service* s : service_order_) s->on_scene_built(*scene_);
    // Every component of the active objects is created and enabled here;
    // none starts before the start phase of this frame.
    std::vector<GameObject*> roots;
    for (GameObject* r : scene_->roots())
        if (r->active_self() && !r->active_in_hierarchy()) roots.push_back(r);
    activate(roots);
    for (Service* s : service_order_) s->on_scene_loaded(*scene_);
}

void Engine::end_scene(Scene& s) {
    s.running_ = false;
    end_objects(s.all_objects());
}

// Every on_disable runs before any on_destroy; then the handles go.
void Engine::end_objects(const std::vector<GameObject*>& objects) {
    for (GameObject* o : objects) {
        o->destroying_ = true;
        o->active_in_hierarchy_ = false;
    }
    std::vector<Component*> now;
    for (GameObject* o : objects) {
        components_now(*o, now);
        for (Component* c : now) {
            if (!c->handles_valid()) continue;
            if (c->live_) make_dead(*c);
            scheduler_.end_owner(c);
        }
    }
    for (GameObject* o : objects) {
        components_now(*o, now);
        for (Component* c : now) {
            if (!c->handles_valid() || c->destroyed_) continue;
            c->destroyed_ = true;
            if (c->created_) guarded(c, "destroy", [c] { c->on_destroy(); });
            scheduler_.end_owner(c);
            unregister_steps(*c);
            c->invalidate_handles();
        }
    }
    for (GameObject* o : objects) o->invalidate_handles();
}

// ---------------------------------------------------------------- activation

void Engine::on_active_changed(GameObject& o, bool now_active) {
    if (now_active)
        activate_tree(o);
    else
        deactivate_tree(o);
}

void Engine::activate_tree(GameObject& root) { activate({&root}); }

// Every object that becomes active reads as active (is found by tag, takes
// messages and sequences) before the first of their components is created,
// so what a component sees then never depends on where it sits in the
// scene. A message to a component not created yet is delivered to it as
// the scene author set it up.
void Engine::activate(const std::vector<GameObject*>& roots) {
    std::vector<Ref<GameObject>> newly;
    std::function<void(GameObject*)> mark = [&](GameObject* o) {
        o->active_in_hierarchy_ = true;
        newly.emplace_back(o);
        for (GameObject* c : o->children())
            if (c->active_self_ && !c->active_in_hierarchy_) mark(c);
    };
    for (GameObject* r : roots) mark(r);
    std::vector<Component*> now;
    for (auto& ref : newly) {
        GameObject* o = ref.get();
        if (!o || !o->active_in_hierarchy_) continue;
        components_now(*o, now);
        for (Component* c : now) {
            if (!c->handles_valid() || c->destroyed_) continue;
            if (!o->active_in_hierarchy_) break;
            if (!c->created_) {
                c->created_ = true;
                guarded(c, "create", [c] { c->on_create(); });
            }
            if (c->handles_valid() && !c->destroyed_ && c->enabled_ && !c->live_ && o->active_in_hierarchy_)
                make_live(*c);
        }
    }
}

void Engine::deactivate_tree(GameObject& root) {
    std::vector<GameObject*> objects;
    std::function<void(GameObject*)> mark = [&](GameObject* o) {
        // A branch that is already inactive was dealt with when it became so.
        if (!o->active_in_hierarchy_) return;
        o->active_in_hierarchy_ = false;
        objects.push_back(o);
        for (GameObject* c : o->children()) mark(c);
    };
    mark(&root);
    // The whole tree is marked before any on_disable runs, and handles are taken because those
    // callbacks may destroy objects further down the list.
    std::vector<Ref<GameObject>> refs(objects.begin(), objects.end());
    for (auto& ref : refs) {
        GameObject* o = ref.get();
        if (!o) continue;
        for (auto& cref : component_refs(*o)) {
            Component* c = cref.get();
            if (!c) continue;
            if (c->live_) make_dead(*c);
            // The handle is read again, as on_disable has just run. Sequences and delayed calls
            // end here even for a component that was disabled before.
            if ((c = cref.get())) scheduler_.end_owner(c);
        }
    }
}

void Engine::on_attach(Component& c) {
    if (c.created_ || c.destroyed_) return;
    c.created_ = true;
    Ref<Component> ref(&c);
    guarded(&c, "create", [&c] { c.on_create(); });
    // The handle shows whether the component outlived its on_create; only then may its fields be
    // read.
    if (ref && c.enabled_ && !c.live_ && c.game_object().active_in_hierarchy()) make_live(c);
}

void Engine::on_enabled_changed(Component& c) {
    // On an inactive object the changed flag simply waits for the next activation.
    if (!c.game_object().active_in_hierarchy() || c.destroyed_) return;
    if (c.enabled_ && !c.live_)
        make_live(c);
    else if (!c.enabled_ && c.live_)
        make_dead(c);
}

void Engine::make_live(Component& c) {
    // State and list entries are set before the callback, so an on_enable that disables its own
    // component finds it live and takes it out again properly.
    c.live_ = true;
    register_steps(c);
    guarded(&c, "enable", [&c] { c.on_enable(); });
}

void Engine::make_dead(Component& c) {
    // Cleared first, so that a nested disable from within on_disable does not run the callback
    // again.
    c.live_ = false;
    unregister_steps(c);
    guarded(&c, "disable", [&c] { c.on_disable(); });
}

void Engine::register_steps(Component& c) {
    // A component that has not started goes to the start queue only; run_starts() calls this again
    // to enter it in the step lists. The slot checks keep it from being listed twice.
    if (!c.started_) {
        if (c.start_slot_ < 0) {
            c.start_slot_ = static_cast<int32_t>(start_queue_.size());
            start_queue_.push_back(&c);
        }
        return;
    }
    const TypeInfo& t = c.type();
    if (t.has_frame_step && c.frame_slot_ < 0) {
        c.frame_slot_ = static_cast<int32_t>(frame_list_.size());
        frame_list_.push_back(&c);
    }
    if (t.has_physics_step && c.physics_slot_ < 0) {
        c.physics_slot_ = static_cast<int32_t>(physics_list_.size());
        physics_list_.push_back(&c);
    }
}

void Engine::unregister_steps(Component& c) {
    if (c.start_slot_ >= 0) {
        // The entry is emptied, not erased: loops over these lists go by index, and erasing would
        // shift the slots the other components remember.
        start_queue_[static_cast<size_t>(c.start_slot_)] = nullptr;
        c.start_slot_ = -1;
    }
    if (c.frame_slot_ >= 0) {
        frame_list_[static_cast<size_t>(c.frame_slot_)] = nullptr;
        c.frame_slot_ = -1;
        ++frame_holes_;
    }
    if (c.physics_slot_ >= 0) {
        physics_list_[static_cast<size_t>(c.physics_slot_)] = nullptr;
        c.physics_slot_ = -1;
        ++physics_holes_;
    }
}

void Engine::forget(Component& c) {
    unregister_steps(c);
    scheduler_.end_owner(&c);
}

// ---------------------------------------------------------------- the frame

void Engine::step() {
    if (feed_listener_) feed_listener_->frame_starting();
    stepping_ = true;
    ++frame_;

    // 1. scene switch, on this frame's clocks: the clocks of step 2 move
    // first, so that what the new scene's components ask for while they
    // activate (waits, delayed calls, time()) is measured from this frame's
    // time, and nothing asked for in a frame resumes in that frame.
    const double game_prev = game_time_, real_prev = real_time_;
    real_time_ += frame_time_;
    const double scaled = frame_time_ * static_cast<double>(time_scale_);
    const double dg = scaled > 0 ? std::min(scaled, max_delta_time()) : 0.0;
    game_time_ += dg;
    last_delta_ = static_cast<float>(dg);
    log_.set_clock(frame_, game_time_);
    scheduler_.begin_frame(frame_, game_prev, game_time_, real_prev, real_time_);
    finish_pending_load();

    // 2. time: a running load's progress, and the services' frame begins.
    if (pending_async_) {
        const double elapsed = real_time_ - pending_async_->started_;
        const double t = pending_async_->load_time_ <= 0 ? 1.0 : elapsed / pending_async_->load_time_;
        pending_async_->progress_ = static_cast<float>(0.9 * std::min(1.0, t));
        if (t + kTimeEpsilon >= 1.0) pending_async_->ready_ = true;
    }
    for (Service* s : service_order_) s->on_frame_begin();

    // 3. physics
    physics_accumulator_ += dg;
    while (physics_accumulator_ + kTimeEpsilon >= fixed_delta_time()) {
        physics_accumulator_ -= fixed_delta_time();
        run_physics_step();
    }

    // 4. input
    for (Service* s : service_order_) s->on_input_latch();

    // 5. start, 6. frame steps
    run_starts();
    run_frame_steps();

    // 7. sequences and delayed calls
    scheduler_.resume_due();
    scheduler_.resume_end_of_frame();

    // 8. destruction
    run_destructions();
    release_graveyard();
    for (Service* s : service_order_) s->on_frame_end();
    stepping_ = false;
}

void Engine::run_frames(int n) {
    for (int i = 0; i < n; ++i) step();
}

void Engine::run_for(double real_seconds) {
    // The epsilon keeps rounding in the summed clock from adding a frame: 1 s in frames of 0.25 s
    // is four steps.
    const double end = real_time_ + real_seconds - kTimeEpsilon;
    while (real_time_ < end) step();
}

void Engine::run_starts() {
    // The size is read anew on each pass, so a component that becomes live during another's
    // on_start joins the queue and starts in this same frame.
    for (size_t i = 0; i < start_queue_.size(); ++i) {
        Component* c = start_queue_[i];
        if (!c) continue;
        start_queue_[i] = nullptr;
        c->start_slot_ = -1;
        // Must be set before register_steps(), which would otherwise put the component back in the
        // start queue. It enters the frame list now and so gets its first frame step in this
        // frame.
        c->started_ = true;
        register_steps(*c);
        guarded(c, "start", [c] { c->on_start(); });
    }
    start_queue_.clear();
}

namespace {
// Closes the gaps left by unregister_steps(), but only when they are more than half the list: of
// 10 entries, 5 holes stay and 6 are removed, leaving 4. Order is kept, and each moved component
// gets its new index, without which a later unregister would empty another's entry.
template <class Fn>
void compact(std::vector<Component*>& list, size_t& holes, Fn slot_of) {
    if (holes * 2 <= list.size() || list.empty()) return;
    size_t w = 0;
    for (Component* c : list)
        if (c) {
            slot_of(*c) = static_cast<int32_t>(w);
            list[w++] = c;
        }
    list.resize(w);
    holes = 0;
}
}  // namespace

void Engine::run_frame_steps() {
    // The count is fixed up front: a component re-enabled during this loop is appended and waits
    // for the next frame. One disabled meanwhile leaves a null, which is skipped.
    const size_t n = frame_list_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = frame_list_[i];
        if (!c) [[unlikely]]
            continue;
        guarded(c, "frame step", [c] { c->on_frame(); });
    }
    // Only after the loop, since compacting moves entries to other indices.
    compact(frame_list_, frame_holes_, [](Component& c) -> int32_t& { return c.frame_slot_; });
}

void Engine::run_physics_step() {
    in_physics_ = true;
    fixed_time_ += fixed_delta_time();
    const size_t n = physics_list_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = physics_list_[i];
        if (c) guarded(c, "physics step", [c] { c->on_physics_step(); });
    }
    compact(physics_list_, physics_holes_, [](Component& c) -> int32_t& { return c.physics_slot_; });
    scheduler_.resume_physics_waiters();
    for (Service* s : service_order_) s->on_physics_simulate(fixed_delta_time());
    // Cleared last, so that resumed sequences and the services' simulation also see the fixed step
    // in delta_time().
    in_physics_ = false;
}

// ---------------------------------------------------------------- destruction

void Engine::destroy(GameObject& o, double delay) {
    // Nothing is destroyed here. A negative delay counts as 0, which means the next run of the
    // destruction phase, and the order number settles ties between equal due times.
    destroy_queue_.push_back({Ref<Object>(&o), game_time_ + std::max(0.0, delay), destroy_order_++});
}

void Engine::destroy(Component& c, double delay) {
    destroy_queue_.push_back({Ref<Object>(&c), game_time_ + std::max(0.0, delay), destroy_order_++});
}

void Engine::run_destructions() {
    if (destroy_queue_.empty()) return;
    std::vector<PendingDestroy> due, later;
    for (auto& p : destroy_queue_) (p.due <= game_time_ + kTimeEpsilon ? due : later).push_back(p);
    // Put back before any callback runs: a destroy() called from on_destroy is added to this queue
    // and handled in the next frame, not lost.
    destroy_queue_ = std::move(later);
    std::sort(due.begin(), due.end(), [](const PendingDestroy& a, const PendingDestroy& b) {
        // Equal due times go by order of request, which std::sort alone would not keep.
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    for (auto& p : due) {
        Object* obj = p.target.get();
        // The target may already be gone, for instance with a parent destroyed earlier in this
        // loop.
        if (!obj) continue;
        if (auto* go = dynamic_cast<GameObject*>(obj))
            destroy_now(*go);
        else if (auto* c = dynamic_cast<Component*>(obj))
            destroy_now(*c);
    }
}

// Ends one component in the same order as end_objects(): disable, end its sequences, on_destroy,
// leave the step lists, drop the handles. Ownership then passes to the graveyard.
void Engine::destroy_now(Component& c) {
    if (c.destroyed_) return;
    if (c.live_) make_dead(c);
    scheduler_.end_owner(&c);
    c.destroyed_ = true;
    if (c.created_) guarded(&c, "destroy", [&c] { c.on_destroy(); });
    scheduler_.end_owner(&c);
    unregister_steps(c);
    c.invalidate_handles();
    auto& list = c.game_object().components_;
    for (auto& p : list)
        if (p.get() == &c) {
            // Moving the pointer out leaves a null in the object's list, which the erase below
            // removes.
            graveyard_.push_back(std::move(p));
            break;
        }
    std::erase_if(list, [](const std::unique_ptr<Component>& p) { return !p; });
}

void Engine::destroy_now(GameObject& o) {
    // An object already ended together with its tree is not ended again.
    if (o.destroying_ && !o.handles_valid()) return;
    destroy_object_tree(o);
}

void Engine::destroy_object_tree(GameObject& root) {
    std::vector<GameObject*> objects;
    collect_subtree(&root, objects);
    end_objects(objects);
    // After the callbacks the root is unlinked from its parent or from the scene's roots, so
    // nothing in the scene's tree leads to it. Then each object of the subtree passes from the
    // scene to the graveyard.
    Scene& scene = root.scene();
    if (root.parent_)
        root.parent_->detach_child(&root);
    else
        scene.drop_root(&root);
    root.parent_ = nullptr;
    for (GameObject* o : objects)
        if (auto owned = scene.take(o)) graveyard_.push_back(std::move(owned));
}

void Engine::release_graveyard() {
    graveyard_.clear();
    dead_scenes_.clear();
}

// ---------------------------------------------------------------- by name

std::string Engine::describe(const Component* c) {
    if (!c) return "engine";
    return c->type().name + " on \"" + c->game_object().path() + "\"";
}

void Engine::report_failure(const Component* c, std::string_view step, std::string_view what) {
    log_.error(describe(c) + ": " + std::string(what) + " (in " + std::string(step) + ")");
}

// Returns an empty string on success and otherwise the reason as text; logging it is left to the
// caller. Given an object instead of a component, it calls the first of its components that has
// the operation.
std::string Engine::call_operation(Object& target, std::string_view op, const Value& arg, Value* result,
                                   bool has_arg) {
    Component* c = dynamic_cast<Component*>(&target);
    if (!c) {
        auto* go = dynamic_cast<GameObject*>(&target);
        if (!go) return "cannot call \"" + std::string(op) + "\" on that";
        for (auto& comp : go->components())
            if (comp->type().find_operation(op)) {
                c = comp.get();
                break;
            }
        if (!c) return "no component on \"" + go->path() + "\" has an operation \"" + std::string(op) + "\"";
    }
    const OperationInfo* info = c->type().find_operation(op);
    if (!info) return "no operation \"" + std::string(op) + "\" on " + c->type().name;
    if (info->param != ValueKind::None && !has_arg)
        return "operation \"" + std::string(op) + "\" of " + c->type().name + " needs a " + info->param_type +
               " argument";
    std::string err;
    // Without has_arg the operation gets an empty value, whatever arg holds.
    guarded(c, info->name.c_str(), [&] { err = info->call(c, has_arg ? arg : Value(), result); });
    if (!err.empty()) return "operation \"" + std::string(op) + "\" of " + c->type().name + ": " + err;
    return {};
}

bool Engine::send_message(GameObject& o, std::string_view name, bool require_receiver) {
    return send_message(o, name, Value(), require_receiver);
}

// Unlike call_operation(), this reaches each component of the object that knows the name. An
// operation is preferred to a sequence of the same name. Returns whether there was a receiver,
// even if its call then failed or its sequence was refused.
bool Engine::send_message(GameObject& o, std::string_view name, const Value& arg, bool require_receiver) {
    bool taken = false;
    const std::string path = o.path();
    // An inactive object takes no messages: the result is false, with an error line if a receiver
    // is required.
    if (o.active_in_hierarchy()) {
        for (auto& ref : component_refs(o)) {
            Component* c = ref.get();
            if (!c) continue;
            const TypeInfo& t = c->type();
            if (const OperationInfo* info = t.find_operation(name)) {
                taken = true;
                std::string err;
                guarded(c, info->name.c_str(), [&] { err = info->call(c, arg, nullptr); });
                if (!err.empty())
                    log_.error("message \"" + std::string(name) + "\" to " + describe(c) + ": " + err);
            } else if (t.find_sequence(name)) {
                taken = true;
                c->start_sequence(name, arg);
            }
        }
    }
    if (!taken && require_receiver)
        log_.error("message \"" + std::string(name) + "\" to \"" + path + "\" has no receiver");
    return taken;
}

}  // namespace uw

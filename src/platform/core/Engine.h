#pragma once
// The headless, deterministic engine: one frame at a time, in a fixed order.
//
//  1. A scene load that finished (sync or async) replaces the active scene,
//     on this frame's clocks: what its components ask for while they
//     activate is measured from this frame's time, as if step 2 had run.
//     The services see the new scene built (on_scene_built), before any of
//     its components is created, and again once it is active
//     (on_scene_loaded).
//  2. Time advances: real time by the frame time, game time by frame time x
//     time scale, at most max_delta_time() a frame.
//  3. Physics steps, as many 0.02 s steps of game time as it allows. Each:
//     physics-step callbacks, sequences waiting for the next physics step,
//     then the simulation (movement, triggers, collisions).
//  4. Input for the frame is latched.
//  5. Start for components that have not started.
//  6. Frame step of every enabled component on an active object.
//  7. Sequences and delayed calls that are due resume, in the order they
//     became due; then end-of-frame waits.
//  8. Objects whose destruction is due are destroyed.
//
// There is one engine at a time; components reach it with Engine::current().

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Feed.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Service.h"
#include "platform/core/Value.h"

namespace uw {

class Component;
class Engine;

struct EngineOptions {
    uint64_t seed = 1;
    double frame_time = 1.0 / 60.0;
    double load_time = 0.5;  // of an asynchronous scene load, real seconds
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Inline: every wait of every sequence goes through it.
    static Engine& current() {
        assert(current_ && "no engine is running");
        return *current_;
    }
    static Engine* current_or_null() { return current_; }

    // ---- time
    // Game time; inside a physics step, the time of that step.
    double time() const { return in_physics_ ? fixed_time_ : game_time_; }
    double real_time() const { return real_time_; }
    // Game time this frame took (the fixed step inside a physics step),
    // never more than max_delta_time().
    float delta_time() const;
    float unscaled_delta_time() const { return static_cast<float>(frame_time_); }
    float time_scale() const { return time_scale_; }
    void set_time_scale(float s);
    static constexpr double fixed_delta_time() { return 0.02; }
    // The most game time one frame may take, however long the frame: a
    // stall (or a huge frame time) slows the game down for a frame instead
    // of running an unbounded catch-up of physics steps. A third of a
    // second, as the engines this game was written for do: at most 17
    // physics steps a frame.
    static constexpr double max_delta_time() { return 1.0 / 3.0; }
    int target_frame_rate() const { return target_frame_rate_; }
    void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
    double frame_time() const { return frame_time_; }
    void set_frame_time(double s) { frame_time_ = s; }
    uint64_t frame() const { return frame_; }

    Random& random() { return random_; }
    Log& log() { return log_; }
    const Log& log() const { return log_; }
    Scheduler& scheduler() { return scheduler_; }
    SceneRegistry& scenes() { return registry_; }

    // ---- scenes
    // Replaces the active scene at the next frame boundary.
    void load_scene(int build_index);
    AsyncLoad load_scene_async(int build_index);
    void set_load_time(double s) { load_time_ = s; }
    double load_time() const { return load_time_; }
    Scene* active_scene() const { return scene_.get(); }
    int active_scene_index() const { return scene_ ? scene_->build_index() : -1; }
    // Makes a scene built outside the registry the running one at once
    // (tests and tools).
    Scene& run_scene(std::unique_ptr<Scene> scene);

    // ---- running
    void step();
    void run_frames(int n);
    void run_for(double real_seconds);  // whole frames covering the time

    // A sequence of the engine itself (no owner): it survives scene loads.
    SequenceHandle start_sequence(Sequence seq) { return scheduler_.start(std::move(seq), nullptr, {}); }

    // ---- destruction
    // Due at the end of the frame, or after a delay of game time.
    void destroy(GameObject& o, double delay = 0);
    void destroy(Component& c, double delay = 0);
    void destroy_now(GameObject& o);
    void destroy_now(Component& c);

    // ---- by name
    // Calls `op` of `target` (a component, or a scene object's components
    // for a message). Returns an empty text or what was wrong.
    std::string call_operation(Object& target, std::string_view op, const Value& arg, Value* result = nullptr,
                               bool has_arg = true);
    // A message to every component of an active object that has the named
    // operation or sequence. Returns whether anyone took it; with a receiver
    // required, nobody taking it is logged as an error.
    bool send_message(GameObject& o, std::string_view name, bool require_receiver = false);
    bool send_message(GameObject& o, std::string_view name, const Value& arg, bool require_receiver = false);

    // ---- what the platform feeds in from outside, between frames
    // One listener at a time (the replay recorder); null: nobody listens.
    void set_feed_listener(FeedListener* listener) { feed_listener_ = listener; }
    FeedListener* feed_listener() const { return feed_listener_; }
    // Whether an input given now comes from outside, and someone listens:
    // no frame is running and no fed input is being handled (a touch's
    // bindings pressing a virtual button are the game's own doing).
    bool hears_feed() const { return feed_listener_ && !stepping_ && handling_feed_ == 0; }
    void feed(const FedInput& input) {
        if (hears_feed()) feed_listener_->fed(input);
    }
    // While one lives, a fed input is being handled: what reaches the input
    // meanwhile is not heard.
    class FeedHandling {
    public:
        explicit FeedHandling(Engine& e) : e_(e) { ++e_.handling_feed_; }
        ~FeedHandling() { --e_.handling_feed_; }
        FeedHandling(const FeedHandling&) = delete;
        FeedHandling& operator=(const FeedHandling&) = delete;

    private:
        Engine& e_;
    };

    // ---- services
    template <class T>
    T& service() {
        if (T* found = find_service<T>()) return *found;
        std::unique_ptr<T> made;
        if constexpr (requires(Engine & e) { T::make_default(e); })
            made = T::make_default(*this);
        else
            made = std::make_unique<T>(*this);
        T& ref = *made;
        add_service(service_slot<T>(), std::move(made));
        return ref;
    }
    // Puts a replacement in (a test double, a model configured by a
    // scenario) before anything uses the service.
    template <class T>
    T& install(std::unique_ptr<T> s) {
        T& ref = *s;
        add_service(service_slot<T>(), std::move(s));
        return ref;
    }
    template <class T>
    T* find_service() const {
        const size_t slot = service_slot<T>();
        return slot < by_slot_.size() ? static_cast<T*>(by_slot_[slot]) : nullptr;
    }

    // The one guarded runner. Every place the engine runs game code goes
    // through it: lifecycle calls, frame and physics steps, sequence steps,
    // delayed calls, messages, button bindings, contact callbacks, events
    // and timers. Whatever `fn` throws (a missing reference, any other
    // exception, anything at all) is logged as an error naming the component
    // (null: the engine's own), its object's path and the step, and the game
    // goes on with the next callback. `who` is the component, `step` a name;
    // either may be a function that gives it, called only after a failure.
    // Returns whether `fn` ran through.
    template <class Who, class Step, class Fn>
    bool guarded(const Who& who, const Step& step, Fn&& fn) {
        try {
            std::forward<Fn>(fn)();
            return true;
        } catch (const std::exception& e) {
            report_failure(component_of(who), step_text(step), e.what());
        } catch (...) {
            report_failure(component_of(who), step_text(step), "unknown failure");
        }
        return false;
    }
    // "LevelManager on \"Canvas/Manager\": <what> (in <step>)"
    void report_failure(const Component* c, std::string_view step, std::string_view what);
    // "LevelManager on \"Canvas/Manager\""
    static std::string describe(const Component* c);

    // Internal entry points of objects and components.
    void on_attach(Component& c);
    void on_enabled_changed(Component& c);
    void on_active_changed(GameObject& o, bool now_active);
    void forget(Component& c);  // a component freed outside the engine's own paths

private:
    static inline Engine* current_ = nullptr;  // the one engine at a time
    template <class Who>
    static const Component* component_of(const Who& who) {
        if constexpr (std::is_invocable_v<const Who&>)
            return who();
        else
            return who;
    }
    template <class Step>
    static std::string step_text(const Step& step) {
        if constexpr (std::is_invocable_v<const Step&>)
            return step();
        else
            return std::string(std::string_view(step));
    }
    // Each kind of service has a small number of its own, handed out the
    // first time the kind is asked for, so that finding a service (a frame
    // asks thousands of times) is an index, not a hash of the type's name.
    static size_t next_service_slot();
    template <class T>
    static size_t service_slot() {
        static const size_t slot = next_service_slot();
        return slot;
    }
    void add_service(size_t slot, std::unique_ptr<Service> s);
    void replace_scene(int build_index, std::unique_ptr<Scene> built);
    void finish_pending_load();
    void supersede_pending_load();
    void activate_tree(GameObject& root);
    void activate(const std::vector<GameObject*>& roots);
    void deactivate_tree(GameObject& root);
    void make_live(Component& c);
    void make_dead(Component& c);
    void register_steps(Component& c);
    void unregister_steps(Component& c);
    void run_starts();
    void run_frame_steps();
    void run_physics_step();
    void run_destructions();
    void end_scene(Scene& s);
    void end_objects(const std::vector<GameObject*>& objects);
    void destroy_object_tree(GameObject& root);
    void release_graveyard();

    Log log_;
    Random random_;
    Scheduler scheduler_;
    SceneRegistry registry_;
    std::unique_ptr<Scene> scene_;

    double frame_time_;
    double load_time_;
    double game_time_ = 0;
    double real_time_ = 0;
    double fixed_time_ = 0;
    double physics_accumulator_ = 0;
    float time_scale_ = 1;
    float last_delta_ = 0;
    int target_frame_rate_ = -1;
    uint64_t frame_ = 0;
    bool in_physics_ = false;

    // Pending load: the build index, and its async operation if any.
    int pending_index_ = -1;
    AsyncLoad pending_async_;

    std::vector<Component*> frame_list_;
    std::vector<Component*> physics_list_;
    std::vector<Component*> start_queue_;
    size_t frame_holes_ = 0, physics_holes_ = 0;

    struct PendingDestroy {
        Ref<Object> target;
        double due;
        uint64_t order;
    };
    std::vector<PendingDestroy> destroy_queue_;
    uint64_t destroy_order_ = 0;
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<std::unique_ptr<Scene>> dead_scenes_;

    FeedListener* feed_listener_ = nullptr;
    int handling_feed_ = 0;
    bool stepping_ = false;

    std::vector<std::unique_ptr<Service>> services_;  // in the order they came
    std::vector<Service*> service_order_;
    std::vector<Service*> by_slot_;
};

// Shorthands for game code.
inline Engine& engine() { return Engine::current(); }
inline void debug_log(std::string text) { Engine::current().log().info(std::move(text)); }
inline void log_error(std::string text) { Engine::current().log().error(std::move(text)); }

}  // namespace uw

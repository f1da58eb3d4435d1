#pragma once
// The base of every behaviour attached to a scene object.
//
// Lifecycle, driven by the engine:
//   on_create   once, when the object is first active in the hierarchy
//   on_enable   each time the component becomes active-and-enabled
//   on_disable  each time it stops being so
//   on_start    once, before its first frame step
//   on_frame / on_physics_step   every frame / every 0.02 s of game time
//   on_destroy  when the component or its object is destroyed
//
// Timed sequences and delayed calls belong to their owner: disabling the
// owner keeps them running; deactivating its object or destroying it ends
// them. Starting either on an inactive object is refused with an error line.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/core/Value.h"

namespace uw {

class Engine;

class Component : public Object {
public:
    static const TypeInfo& static_type();
    static const char* static_type_name() { return "Component"; }
    static void describe(Describe<Component>& d);

    Component() = default;
    ~Component() override;

    GameObject& game_object() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    const std::string& name() const override { return object_->name(); }
    const std::string& tag() const { return object_->tag(); }
    bool compare_tag(std::string_view t) const { return object_->compare_tag(t); }

    bool enabled() const { return enabled_; }
    void set_enabled(bool e);
    // Enabled and on an object active in the hierarchy.
    bool is_active_and_enabled() const { return live_; }
    bool created() const { return created_; }
    bool started() const { return started_; }

    // Timed sequences.
    SequenceHandle start_sequence(Sequence seq);
    SequenceHandle start_sequence(Sequence seq, std::string name);
    // By name (a named sequence of the description), with an optional argument.
    SequenceHandle start_sequence(std::string_view name, const Value& arg = {});
    void stop_sequence(std::string_view name);
    void stop_sequence(const SequenceHandle& h);
    // Every sequence of this component except the one that asks, if any.
    void stop_all_sequences();

    // Delayed calls of this component's named operations, in game time.
    void invoke(std::string_view operation, double delay);
    void invoke_repeating(std::string_view operation, double delay, double period);
    void cancel_invoke(std::string_view operation);
    void cancel_invoke();
    bool is_invoking(std::string_view operation) const;

    // Lifecycle and engine entry points for subclasses.
    virtual void on_create() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void on_start() {}
    virtual void on_frame() {}
    virtual void on_physics_step() {}
    virtual void on_destroy() {}

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;
    friend class Scheduler;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;  // active-and-enabled, on_enable delivered
    bool started_ = false;
    bool destroyed_ = false;
    int32_t frame_slot_ = -1;    // index in the engine's frame-step list
    int32_t physics_slot_ = -1;  // index in the engine's physics-step list
    int32_t start_slot_ = -1;    // index in the engine's start queue
    std::vector<SequenceHandle> sequences_;
    size_t prune_at_ = 16;
    std::vector<uint32_t> invokes_;  // scheduler slots of delayed calls
};

}  // namespace uw

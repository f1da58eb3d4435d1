#include "platform/core/Component.h"

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"

namespace uw {

Component::~Component() {
    // The engine's step lists hold raw pointers, so the component must leave them before its
    // memory goes.
    if (Engine* e = Engine::current_or_null()) e->forget(*this);
}

void Component::set_enabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Before creation only the flag changes; the engine reads it right after on_create and enables
    // the component then if it is set.
    if (!created_ || destroyed_) return;
    if (Engine* engine = Engine::current_or_null()) engine->on_enabled_changed(*this);
}

namespace {
// Returns true, after logging, when the start must not go on. The scene has to be running as well
// as the object active.
bool refuse_inactive(const Component& c, const std::string& what) {
    if (c.game_object().active_in_hierarchy() && c.game_object().scene().running()) return false;
    if (Engine* e = Engine::current_or_null())
        e->log().error(what + " of " + Engine::describe(&c) + " not started: the object is inactive");
    return true;
}
std::string seq_label(const std::string& name) {
    return name.empty() ? std::string("sequence") : "sequence \"" + name + "\"";
}
}  // namespace

SequenceHandle Component::start_sequence(Sequence seq) {
    return start_sequence(std::move(seq), std::string());
}

SequenceHandle Component::start_sequence(Sequence seq, std::string name) {
    // A destroyed component is turned away without an error line; an inactive one gets one. Both
    // yield an empty handle.
    if (destroyed_ || refuse_inactive(*this, seq_label(name))) return {};
    return Engine::current().scheduler().start(std::move(seq), this, std::move(name));
}

// Looks the name up in the type's description, builds the sequence from the argument, then starts
// it through the overload above, which makes the check for an inactive object.
SequenceHandle Component::start_sequence(std::string_view name, const Value& arg) {
    const SequenceInfo* info = type().find_sequence(name);
    Engine& e = Engine::current();
    if (!info) {
        e.log().error("no sequence \"" + std::string(name) + "\" on " + type().name);
        return {};
    }
    std::optional<Sequence> made;
    // An object parameter may be left out, and the empty value is passed on to make; a parameter
    // of another kind must be given.
    if (info->param != ValueKind::None && arg.is_none() && info->param != ValueKind::Object) {
        e.log().error("sequence \"" + std::string(name) + "\" of " + type().name + " needs a " +
                      info->param_type + " argument");
        return {};
    }
    std::string err;
    e.guarded(this, "sequence start", [&] { err = info->make(this, arg, made); });
    if (!err.empty()) {
        e.log().error("sequence \"" + std::string(name) + "\" of " + type().name + ": " + err);
        return {};
    }
    // Nothing was made and no error text came back, so there is nothing to start.
    if (!made) return {};
    return start_sequence(std::move(*made), std::string(name));
}

void Component::stop_sequence(std::string_view name) {
    if (Engine* e = Engine::current_or_null()) e->scheduler().stop_named(this, name);
}

void Component::stop_sequence(const SequenceHandle& h) {
    if (Engine* e = Engine::current_or_null()) e->scheduler().stop(h);
}

void Component::stop_all_sequences() {
    if (Engine* e = Engine::current_or_null()) e->scheduler().stop_all(this, true);
}

// A period of -1 marks a call that is made once.
void Component::invoke(std::string_view operation, double delay) { invoke_repeating(operation, delay, -1); }

void Component::invoke_repeating(std::string_view operation, double delay, double period) {
    if (destroyed_ || refuse_inactive(*this, "delayed call \"" + std::string(operation) + "\"")) return;
    Engine& e = Engine::current();
    const OperationInfo* op = type().find_operation(operation);
    if (!op) {
        e.log().error("no operation \"" + std::string(operation) + "\" on " + type().name + " to call later");
        return;
    }
    // A delayed call has no argument to give: refused now, not when due.
    if (op->param != ValueKind::None) {
        e.log().error("delayed call of " + Engine::describe(this) + ": operation \"" + op->name + "\" of " +
                      type().name + " needs a " + op->param_type + " argument");
        return;
    }
    e.scheduler().invoke(this, std::string(operation), delay, period);
}

void Component::cancel_invoke(std::string_view operation) {
    if (Engine* e = Engine::current_or_null()) {
        // cancel_invoke() without a name passes an empty one to the scheduler to cancel all calls,
        // so an empty name given here must not reach it.
        if (operation.empty()) return;
        e->scheduler().cancel_invoke(this, operation);
    }
}

void Component::cancel_invoke() {
    if (Engine* e = Engine::current_or_null()) e->scheduler().cancel_invoke(this, {});
}

bool Component::is_invoking(std::string_view operation) const {
    Engine* e = Engine::current_or_null();
    return e && e->scheduler().is_invoking(this, operation);
}

UW_DESCRIBE(Component, NoBase) {
    d.property<bool>(
         "enabled", [](Component& c) { return c.enabled(); }, [](Component& c, bool v) { c.set_enabled(v); })
        .property<Ref<GameObject>>("gameObject",
                                   [](Component& c) { return Ref<GameObject>(&c.game_object()); });
}

}  // namespace uw

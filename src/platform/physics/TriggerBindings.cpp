/*
 * Turns contacts, which come per collider, into one entry and one exit per object. Both events
 * look the object up in one list of what is inside. Its record counts open contacts and remembers
 * whether the entry was heard, which decides if the exit bindings may run.
 */
#include "platform/physics/TriggerBindings.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace uw {

size_t TriggerBindings::inside_count() const {
    return static_cast<size_t>(
        std::count_if(inside_.begin(), inside_.end(), [](const Inside& i) { return i.who; }));
}

TriggerBindings::Inside* TriggerBindings::find(const GameObject& who) {
    // A thing destroyed outright may never be told to leave: it drops out here.
    std::erase_if(inside_, [](const Inside& i) { return !i.who; });
    for (Inside& i : inside_)
        if (i.who.get() == &who) return &i;
    return nullptr;
}

void TriggerBindings::on_trigger_enter(Collider& other) {
    GameObject& who = other.game_object();
    if (!with_tag.empty() && !who.compare_tag(with_tag)) return;
    if (Inside* in = find(who)) {
        ++in->contacts;
        return;
    }
    const bool hears = is_active_and_enabled() && !spent();
    // Recorded even when unheard, so that later contacts only raise the count and the exit stays
    // silent.
    inside_.push_back({Ref<GameObject>(who), 1, hears});
    if (!hears) return;
    heard_ = true;
    run(on_enter);
}

void TriggerBindings::on_trigger_exit(Collider& other) {
    Inside* in = find(other.game_object());
    // With two colliders inside, the first exit leaves 1 and returns; the second reaches 0 and
    // goes on.
    if (!in || --in->contacts > 0) return;
    // Copied first, because the erase invalidates `in`.
    const bool heard = in->heard;
    inside_.erase(inside_.begin() + (in - inside_.data()));
    if (heard && is_active_and_enabled()) run(on_exit);
}

void TriggerBindings::run(const std::vector<OperationBinding>& list) {
    // Last: a binding may switch off or destroy the zone itself.
    run_bindings(Engine::current(), list, Engine::describe(this));
}

UW_DESCRIBE(TriggerBindings, Component) {
    d.field("with_tag", &TriggerBindings::with_tag)
        .field("once", &TriggerBindings::once)
        .field("on_enter", &TriggerBindings::on_enter)
        .field("on_exit", &TriggerBindings::on_exit);
}

}  // namespace uw

/*
 * Delivers named events from a source object to the components listening to it. Each subscription
 * is an entry with its own token, and raise() works from a list of tokens taken at the start, so
 * handlers may subscribe, unsubscribe or raise further events while it runs.
 */
#include "platform/packages/onfoot/ObjectEvents.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace uw {

ObjectEvents& ObjectEvents::get() { return engine().service<ObjectEvents>(); }

void ObjectEvents::prune() {
    // Entries whose source or listener is gone are cleared out only when someone subscribes; until
    // then raise() and listener_count() skip them.
    std::erase_if(entries_, [](const Entry& e) { return !e.source || !e.listener; });
}

uint32_t ObjectEvents::listen(GameObject& source, std::string name, Component& listener, Handler fn) {
    prune();
    const uint32_t token = next_token_++;
    entries_.push_back(
        {Ref<GameObject>(&source), std::move(name), Ref<Component>(&listener), std::move(fn), token});
    return token;
}

void ObjectEvents::stop_listening(uint32_t token) {
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

void ObjectEvents::stop_listening(const GameObject& source, std::string_view name,
                                  const Component& listener) {
    std::erase_if(entries_, [&](const Entry& e) {
        return e.source.get() == &source && e.name == name && e.listener.get() == &listener;
    });
}

void ObjectEvents::stop_listening(const Component& listener) {
    std::erase_if(entries_, [&](const Entry& e) { return e.listener.get() == &listener; });
}

void ObjectEvents::raise(GameObject& source, std::string_view name, const EventArgs& args) {
    // Tokens rather than pointers to entries, since a handler that subscribes can make the vector
    // reallocate. A listener added during the raise is not called until the next one.
    std::vector<std::pair<uint32_t, Ref<Component>>> due;
    for (const Entry& e : entries_)
        if (e.source.get() == &source && e.name == name && e.listener) due.emplace_back(e.token, e.listener);
    Engine& eng = engine();
    for (auto& [token, listener] : due) {
        // Looked up again: an earlier listener may have stopped this one.
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [t = token](const Entry& e) { return e.token == t; });
        if (it == entries_.end() || !listener) continue;
        // Called through a copy, because a handler that unsubscribes itself would otherwise
        // destroy the function while it is still running.
        Handler fn = it->fn;
        const std::string step = it->name;  // the list may change under the call
        eng.guarded(listener.get(), step.c_str(), [&] { fn(args); });
    }
}

size_t ObjectEvents::listener_count(const GameObject& source, std::string_view name) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.source.get() == &source && e.name == name && e.listener;
    }));
}

}  // namespace uw

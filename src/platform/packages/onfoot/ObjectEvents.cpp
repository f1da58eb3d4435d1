#include "platform/packages/onfoot/ObjectEvents.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace uw {

ObjectEvents& ObjectEvents::get() { return engine().service<ObjectEvents>(); }

ObjectEvents::Entries* ObjectEvents::of(const GameObject& source) {
    auto it = by_source_.find(&source);
    if (it == by_source_.end()) return nullptr;
    Entries& list = it->second;
    // A destroyed object's address may come back as another object's: what
    // was kept for the old one (whose handle reads none now) goes first.
    const size_t before = list.size();
    std::erase_if(list, [&](const Entry& e) {
        if (e.source && e.listener) return false;
        source_of_.erase(e.token);
        drop_token(e.listener_at, e.token);
        return true;
    });
    entries_ -= before - list.size();
    if (list.empty()) {
        by_source_.erase(it);
        return nullptr;
    }
    return &list;
}

const ObjectEvents::Entries* ObjectEvents::of(const GameObject& source) const {
    auto it = by_source_.find(&source);
    return it == by_source_.end() ? nullptr : &it->second;
}

// Everything whose object or listener is gone, once the subscriptions have
// doubled since the last sweep: a long game's come and gone objects leave
// nothing behind, at a cost that follows the subscriptions made.
void ObjectEvents::prune_all() {
    for (auto it = by_source_.begin(); it != by_source_.end();) {
        Entries& list = it->second;
        std::erase_if(list, [&](const Entry& e) {
            if (e.source && e.listener) return false;
            source_of_.erase(e.token);
            drop_token(e.listener_at, e.token);
            return true;
        });
        it = list.empty() ? by_source_.erase(it) : std::next(it);
    }
    entries_ = 0;
    for (const auto& [source, list] : by_source_) entries_ += list.size();
    prune_at_ = std::max<size_t>(64, 2 * entries_);
}

uint32_t ObjectEvents::listen(GameObject& source, std::string name, Component& listener, Handler fn) {
    if (entries_ >= prune_at_) prune_all();
    of(source);
    const uint32_t token = next_token_++;
    by_source_[&source].push_back({Ref<GameObject>(&source), std::move(name), Ref<Component>(&listener),
                                   std::move(fn), token, &listener});
    source_of_[token] = &source;
    tokens_of_[&listener].push_back(token);
    ++entries_;
    return token;
}

void ObjectEvents::forget(uint32_t token) {
    auto at = source_of_.find(token);
    if (at == source_of_.end()) return;
    auto it = by_source_.find(at->second);
    source_of_.erase(at);
    if (it == by_source_.end()) return;
    Entries& list = it->second;
    auto e = std::find_if(list.begin(), list.end(), [token](const Entry& x) { return x.token == token; });
    if (e == list.end()) return;
    drop_token(e->listener_at, token);
    list.erase(e);
    --entries_;
    if (list.empty()) by_source_.erase(it);
}

void ObjectEvents::drop_token(const Component* listener, uint32_t token) {
    auto it = tokens_of_.find(listener);
    if (it == tokens_of_.end()) return;
    std::erase(it->second, token);
    if (it->second.empty()) tokens_of_.erase(it);
}

void ObjectEvents::stop_listening(uint32_t token) { forget(token); }

void ObjectEvents::stop_listening(const GameObject& source, std::string_view name,
                                  const Component& listener) {
    Entries* list = of(source);
    if (!list) return;
    std::vector<uint32_t> tokens;
    for (const Entry& e : *list)
        if (e.name == name && e.listener.get() == &listener) tokens.push_back(e.token);
    for (uint32_t t : tokens) forget(t);
}

void ObjectEvents::stop_listening(const Component& listener) {
    auto it = tokens_of_.find(&listener);
    if (it == tokens_of_.end()) return;
    const std::vector<uint32_t> tokens = std::move(it->second);
    tokens_of_.erase(it);
    for (uint32_t t : tokens) forget(t);
}

void ObjectEvents::raise(GameObject& source, std::string_view name, const EventArgs& args) {
    const Entries* list = of(source);
    if (!list) return;
    std::vector<std::pair<uint32_t, Ref<Component>>> due;
    for (const Entry& e : *list)
        if (e.name == name && e.listener) due.emplace_back(e.token, e.listener);
    Engine& eng = engine();
    for (auto& [token, listener] : due) {
        // Looked up again: an earlier listener may have stopped this one.
        const Entries* now = of(source);
        if (!now || !listener) continue;
        auto it =
            std::find_if(now->begin(), now->end(), [t = token](const Entry& e) { return e.token == t; });
        if (it == now->end()) continue;
        Handler fn = it->fn;
        const std::string step = it->name;  // the list may change under the call
        eng.guarded(listener.get(), step.c_str(), [&] { fn(args); });
    }
}

size_t ObjectEvents::listener_count(const GameObject& source, std::string_view name) const {
    const Entries* list = of(source);
    if (!list) return 0;
    return static_cast<size_t>(std::count_if(list->begin(), list->end(), [&](const Entry& e) {
        return e.source.get() == &source && e.name == name && e.listener;
    }));
}

}  // namespace uw

/*
 * Keeps an ordered list of handlers, each tied to an owning component, and runs them when the
 * event is raised. Named operations and functions share one list and one token counter, so raise()
 * can tell otherwise equal entries apart. Raising needs a current engine, which runs the handlers
 * and logs failures.
 */
#include "platform/core/Event.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace uw {

void Event::subscribe(Component& owner, std::string operation) {
    subscribers_.push_back({Ref<Component>(owner), std::move(operation), nullptr, next_token_++});
}

uint32_t Event::subscribe(Component& owner, std::function<void()> fn) {
    const uint32_t token = next_token_++;
    subscribers_.push_back({Ref<Component>(owner), {}, std::move(fn), token});
    return token;
}

void Event::unsubscribe(Component& owner, std::string_view operation) {
    for (auto it = subscribers_.rbegin(); it != subscribers_.rend(); ++it) {
        // Entries that hold a function are passed over here; their token takes those off.
        if (it->owner.get() == &owner && !it->fn && it->operation == operation) {
            // base() of a reverse iterator is one element past it: at index 2, it.base() is index
            // 3 and next(it).base() is index 2.
            subscribers_.erase(std::next(it).base());
            return;
        }
    }
}

void Event::unsubscribe(uint32_t token) {
    std::erase_if(subscribers_, [token](const Subscriber& s) { return s.token == token; });
}

void Event::unsubscribe_all(const Component& owner) {
    std::erase_if(subscribers_, [&owner](const Subscriber& s) { return s.owner.get() == &owner; });
}

size_t Event::subscriber_count() const {
    return static_cast<size_t>(std::count_if(subscribers_.begin(), subscribers_.end(),
                                             [](const Subscriber& s) { return !s.owner.is_none(); }));
}

void Event::raise() {
    std::erase_if(subscribers_, [](const Subscriber& s) { return s.owner.is_none(); });
    // Handlers may subscribe or unsubscribe while the event runs: walk a copy
    // and skip those taken off in the meantime.
    const std::vector<Subscriber> now = subscribers_;
    Engine& engine = Engine::current();
    for (const Subscriber& s : now) {
        // Compared by token, so a handler taken off and subscribed again during this raise waits
        // for the next one.
        const bool still = std::any_of(subscribers_.begin(), subscribers_.end(),
                                       [&s](const Subscriber& o) { return o.token == s.token; });
        // Read this late because an earlier handler may have destroyed the owner.
        Component* c = s.owner.get();
        if (!still || !c) continue;
        if (s.fn) {
            engine.guarded(c, name_.c_str(), s.fn);
        } else {
            std::string err = engine.call_operation(*c, s.operation, Value(), nullptr, false);
            if (!err.empty()) engine.log().error(name_ + ": " + Engine::describe(c) + ": " + err);
        }
    }
}

}  // namespace uw

#pragma once
// Named events of scene objects ("OnDeath", "OnDamage", ...): a component
// listens to an event of an object and stops listening again; whoever owns
// the event raises it on its object. A listener that is destroyed, or an
// object that is, drops its subscriptions.
//
// The subscriptions are kept by the object they listen to, so raising an
// event, listening and stopping cost what that object's listeners are,
// however many objects a scene has.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Service.h"
#include "platform/math/Math.h"

namespace uw {

class Component;
class Engine;
class GameObject;

struct EventArgs {
    float amount = 0;
    Vec3 point{};
    Vec3 force{};
    Ref<GameObject> other;  // the attacker of a damage, the killer of a death
};

class ObjectEvents : public Service {
public:
    using Handler = std::function<void(const EventArgs&)>;

    ObjectEvents() = default;
    explicit ObjectEvents(Engine&) {}

    // Returns a token for stop_listening.
    uint32_t listen(GameObject& source, std::string name, Component& listener, Handler fn);
    void stop_listening(uint32_t token);
    void stop_listening(const GameObject& source, std::string_view name, const Component& listener);
    void stop_listening(const Component& listener);
    // Calls the live listeners in the order they came; one that fails (a
    // missing reference) is logged and the others still hear it.
    void raise(GameObject& source, std::string_view name, const EventArgs& args = {});
    size_t listener_count(const GameObject& source, std::string_view name) const;

    // The events service of the running engine.
    static ObjectEvents& get();

private:
    struct Entry {
        Ref<GameObject> source;
        std::string name;
        Ref<Component> listener;
        Handler fn;
        uint32_t token;
        const Component* listener_at;  // where the listener was, for its list of tokens
    };
    using Entries = std::vector<Entry>;
    // The live subscriptions of `source`, in the order they came; none when
    // it has none.
    Entries* of(const GameObject& source);
    const Entries* of(const GameObject& source) const;
    void forget(uint32_t token);
    void drop_token(const Component* listener, uint32_t token);
    void prune_all();

    std::unordered_map<const GameObject*, Entries> by_source_;
    std::unordered_map<uint32_t, const GameObject*> source_of_;              // by token
    std::unordered_map<const Component*, std::vector<uint32_t>> tokens_of_;  // by listener
    size_t entries_ = 0;
    size_t prune_at_ = 64;  // entries at which everything gone is swept out
    uint32_t next_token_ = 1;
};

}  // namespace uw

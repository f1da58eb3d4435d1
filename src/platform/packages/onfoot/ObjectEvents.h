#pragma once
// Named events of scene objects ("OnDeath", "OnDamage", ...): a component
// listens to an event of an object and stops listening again; whoever owns
// the event raises it on its object. A listener that is destroyed, or an
// object that is, drops its subscriptions.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
    };
    void prune();
    std::vector<Entry> entries_;
    uint32_t next_token_ = 1;
};

}  // namespace uw

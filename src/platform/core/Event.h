#pragma once
// A platform event that components subscribe to and unsubscribe from (the
// ad service's rewarded-video-completed and initialisation-succeeded).
//
// A subscription belongs to a component: once the component is destroyed
// it is dropped, so an event never calls into a component of an unloaded
// scene. Subscribing the same handler twice makes it run twice, and
// unsubscribing removes one subscription, the latest, the way a scene
// author expects from paired enable and disable.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace uw {

class Component;

class Event {
public:
    explicit Event(std::string name = {}) : name_(std::move(name)) {}

    // Runs the owner's named operation when the event is raised.
    void subscribe(Component& owner, std::string operation);
    // Runs `fn` for the owner; returns a token that unsubscribes it.
    uint32_t subscribe(Component& owner, std::function<void()> fn);
    void unsubscribe(Component& owner, std::string_view operation);
    void unsubscribe(uint32_t token);
    void unsubscribe_all(const Component& owner);

    // Calls every live subscriber in subscription order. A subscriber that
    // fails (a missing reference) is logged and the others still run.
    void raise();
    // Live subscriptions.
    size_t subscriber_count() const;
    const std::string& name() const { return name_; }

private:
    struct Subscriber {
        Ref<Component> owner;
        std::string operation;
        std::function<void()> fn;
        uint32_t token = 0;
    };
    std::string name_;
    std::vector<Subscriber> subscribers_;
    uint32_t next_token_ = 1;
};

}  // namespace uw

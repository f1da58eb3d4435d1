#pragma once
// Keeps the 2D contacts of the interface: once a frame, after the frame's
// steps have moved and scaled the interface, it compares every enabled
// UiCollider with every trigger area and tells both sides of each contact
// that began ("enter") or ended ("exit") since the last check.
//
// A collider that is disabled or deactivated ends its contacts at the next
// check, and its partners hear of it; one that is destroyed (its scene left)
// simply drops out.

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Service.h"

namespace uw {

class Engine;
class UiCollider;

class UiTriggers : public Service {
public:
    explicit UiTriggers(Engine& engine) : engine_(engine) {}

    void add(UiCollider& c);
    void remove(UiCollider& c);
    // Compares the areas now; the engine does it at the end of every frame.
    void check();
    // Contacts that are going on.
    size_t contact_count() const { return contacts_.size(); }
    bool touching(const UiCollider& a, const UiCollider& b) const;

    void on_frame_end() override { check(); }
    void on_scene_unloading(Scene&) override;

private:
    struct Contact {
        Ref<UiCollider> a, b;
    };
    void tell(UiCollider& side, UiCollider& other, bool enter);

    Engine& engine_;
    std::vector<Ref<UiCollider>> colliders_;  // in the order they were enabled
    std::vector<Contact> contacts_;           // in the order they began
};

}  // namespace uw

#pragma once
// A trigger zone wired in scene data: when something walks into the trigger
// colliders on this object, the zone runs its enter bindings, and when it
// has walked out again, its exit bindings, each list the way a button runs
// its click (see OperationBinding).
//
// Only what carries `with_tag` counts (empty: anything), read on the object
// of the collider that came in, when it comes in. A thing with several
// colliders counts once: it has come in with its first and left with its
// last, so a car with a hull and a bumper runs the enter bindings once. A
// thing that came in tagged and leaves untagged has still left.
//
// The zone hears only while it is active and enabled: an entry it did not
// hear runs neither list, not even on the way out, and a zone switched off
// while someone stands in it runs no exit bindings (switched on again, it
// hears them come in anew). With `once`, the first entry it hears is the
// only one: it runs the enter bindings, and the exit bindings when that one
// leaves, and then the zone is spent.

#include <string>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/physics/ContactListener.h"
#include "platform/reflect/Binding.h"

namespace uw {

class TriggerBindings : public Component, public ContactListener {
    UW_COMPONENT(TriggerBindings)
public:
    std::string with_tag;  // empty: anything
    bool once = false;
    std::vector<OperationBinding> on_enter;
    std::vector<OperationBinding> on_exit;

    // Whether a `once` zone has heard its entry.
    bool spent() const { return once && heard_; }
    // Things standing in the zone now, heard or not.
    size_t inside_count() const;

    void on_trigger_enter(Collider& other) override;
    void on_trigger_exit(Collider& other) override;

private:
    struct Inside {
        Ref<GameObject> who;
        int contacts = 0;
        bool heard = false;  // its entry ran the enter bindings
    };
    Inside* find(const GameObject& who);
    void run(const std::vector<OperationBinding>& list);

    std::vector<Inside> inside_;
    bool heard_ = false;  // any entry, ever
};

}  // namespace uw

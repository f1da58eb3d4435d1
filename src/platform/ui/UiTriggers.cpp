/*
 * Tracks which interface areas overlap and reports the changes to listeners on both sides.
 * Colliders enter and leave the list as they are enabled and disabled, and check() compares that
 * list with the contacts remembered from the previous check. It deals with ended contacts before
 * new ones. In both halves the changes are collected first and told afterwards, because a listener
 * may alter the lists or the colliders while it is being told.
 */
#include "platform/ui/UiTriggers.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/UiCollider.h"

namespace uw {

void UiTriggers::add(UiCollider& c) {
    // A second entry for the same collider would let it be paired with itself in check().
    for (const auto& r : colliders_)
        if (r.get() == &c) return;
    colliders_.emplace_back(c);
}

void UiTriggers::remove(UiCollider& c) {
    // Handles whose collider is gone are swept out along the way.
    std::erase_if(colliders_, [&c](const Ref<UiCollider>& r) { return r.get() == &c || r.is_none(); });
}

bool UiTriggers::touching(const UiCollider& a, const UiCollider& b) const {
    // A contact is stored in one order only, so both orders have to be compared.
    return std::any_of(contacts_.begin(), contacts_.end(), [&](const Contact& k) {
        return (k.a.get() == &a && k.b.get() == &b) || (k.a.get() == &b && k.b.get() == &a);
    });
}

// Clears the contacts without telling anyone, so no exit calls follow from here.
void UiTriggers::on_scene_unloading(Scene&) {
    colliders_.clear();
    contacts_.clear();
}

void UiTriggers::tell(UiCollider& side, UiCollider& other, bool enter) {
    // Listeners may switch things off as they are told: look each one up
    // through a handle before calling it.
    std::vector<Ref<Component>> listeners;
    for (const auto& c : side.game_object().components())
        if (dynamic_cast<UiTriggerListener*>(c.get())) listeners.emplace_back(c.get());
    const Ref<UiCollider> other_ref(other);
    for (const auto& ref : listeners) {
        Component* c = ref.get();
        // Checked anew for each listener: an earlier one may have switched this one off or
        // destroyed the other collider.
        if (!c || !c->is_active_and_enabled() || !other_ref) continue;
        auto* l = dynamic_cast<UiTriggerListener*>(c);
        engine_.guarded(c, enter ? "area enter" : "area exit", [&] {
            if (enter)
                l->on_area_enter(*other_ref);
            else
                l->on_area_exit(*other_ref);
        });
    }
}

void UiTriggers::check() {
    std::erase_if(colliders_, [](const Ref<UiCollider>& r) { return r.is_none(); });

    // Contacts that ended: a side gone, switched off, or no longer overlapping.
    std::vector<Contact> ended;
    // The predicate only records what ended. Calling listeners from here could change contacts_ in
    // the middle of the erase.
    std::erase_if(contacts_, [&](const Contact& k) {
        UiCollider* a = k.a.get();
        UiCollider* b = k.b.get();
        if (!a || !b) return true;  // destroyed with its scene: nobody to tell
        const bool live = a->is_active_and_enabled() && b->is_active_and_enabled();
        if (live && a->canvas_rect().overlaps(b->canvas_rect())) return false;
        ended.push_back(k);
        return true;
    });
    for (const Contact& k : ended) {
        // A side that was switched off is not told, but its partner still is. The handles are
        // tested again for the second side, since the first side's listeners may have destroyed
        // either collider.
        if (k.a && k.b && k.a->is_active_and_enabled()) tell(*k.a, *k.b, false);
        if (k.a && k.b && k.b->is_active_and_enabled()) tell(*k.b, *k.a, false);
    }

    // Contacts that began, in the order the colliders were enabled.
    const std::vector<Ref<UiCollider>> now = colliders_;
    std::vector<Contact> began;
    // Starting j after i visits each pair once. The loop works on a copy taken after the exit
    // calls, so a collider enabled by an exit listener takes part in this check, and one enabled
    // by an enter listener waits for the next.
    for (size_t i = 0; i < now.size(); ++i) {
        UiCollider* a = now[i].get();
        if (!a || !a->is_active_and_enabled()) continue;
        // Computed once per outer step, as no listener runs inside these loops.
        const CanvasRect ra = a->canvas_rect();
        for (size_t j = i + 1; j < now.size(); ++j) {
            UiCollider* b = now[j].get();
            if (!b || !b->is_active_and_enabled() || !(a->is_trigger || b->is_trigger)) continue;
            if (touching(*a, *b) || !ra.overlaps(b->canvas_rect())) continue;
            // Stored before anyone is told, so touching() already holds inside the enter calls and
            // the pair does not begin again at the next check.
            contacts_.push_back({now[i], now[j]});
            began.push_back({now[i], now[j]});
        }
    }
    // If the first side's listener switches its own collider off, the second side still hears the
    // enter, and the exit follows at the next check.
    for (const Contact& k : began) {
        if (k.a && k.b && k.a->is_active_and_enabled()) tell(*k.a, *k.b, true);
        if (k.a && k.b && k.b->is_active_and_enabled()) tell(*k.b, *k.a, true);
    }
}

}  // namespace uw

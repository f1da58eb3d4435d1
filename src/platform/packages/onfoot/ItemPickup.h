#pragma once
// Items lying in the world, or kept by the game to hand out: a list of item
// types and amounts that it gives to an inventory. One set to be collected
// on touch gives its items to the first character with an inventory that
// walks into its trigger, and is gone.

#include <vector>

#include "platform/core/Describe.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/physics/ContactListener.h"

namespace uw {

class ItemPickup : public Component, public ContactListener {
    UW_COMPONENT(ItemPickup)
public:
    std::vector<InventoryItem> items;
    bool collect_on_touch = false;

    void give_to(Inventory& inventory) const { inventory.receive(*this); }

    void on_trigger_enter(Collider& other) override;
};

}  // namespace uw

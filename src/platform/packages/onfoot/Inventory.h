#pragma once
// What a character carries: items by item type name with amounts, and the
// weapons on the character that its items give it the use of.
//
// A weapon (a ShootableWeapon below the inventory) can be used once the
// inventory holds its item type, whatever the amount; its ammunition is the
// item type the weapon names, and the spare bullets are that item's amount.
//
// One weapon is in hand at a time. The weapons held are the character's
// slots, in the order they sit on it; the weapon change goes through them
// round and round, or straight to a slot. Each weapon keeps its own clip
// while it is put away; a reload under way when it is put away is called
// off, and its bullets stay spare.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Describe.h"

namespace uw {

class ItemPickup;
class ShootableWeapon;

struct InventoryItem {
    UW_RECORD(InventoryItem)
    std::string item_type;
    int32_t amount = 0;
};

struct AmmoCounts {
    int32_t loaded = 0;  // in the weapon
    int32_t spare = 0;   // in the inventory
};

class Inventory : public Component {
    UW_COMPONENT(Inventory)
public:
    std::vector<InventoryItem> starting_items;  // handed out at creation
    // The item type of the weapon taken up when nothing is in hand; empty,
    // or not held: the first weapon held.
    std::string starting_weapon;
    std::vector<InventoryItem> items;  // held now
    Ref<ShootableWeapon> equipped;

    int32_t amount(std::string_view item_type) const;
    bool has(std::string_view item_type) const;
    // Adds exactly this much (a held item may reach 0 and stay held).
    void add(const std::string& item_type, int32_t n);
    // Takes `n` away; false (and nothing taken) when fewer are held.
    bool use(const std::string& item_type, int32_t n = 1);

    // Hands items out: each amount as the game's rules say, else as listed.
    void receive(const std::vector<InventoryItem>& list);
    void receive(const ItemPickup& pickup);

    // One shot's ammunition: from the clip, or from the spare bullets when
    // the clip is unlimited. False when there is none. The counts left are
    // reported to the game's rules (a weapon that needs no ammunition uses
    // none and reports nothing).
    bool use_ammo(ShootableWeapon& weapon);
    AmmoCounts ammo_counts(const ShootableWeapon& weapon) const;

    // The weapons on the character, held or not.
    std::vector<ShootableWeapon*> weapons() const;
    ShootableWeapon* weapon_for(std::string_view item_type) const;
    // Makes the weapon of that item type the one in hand (its object
    // active, the other weapons' objects inactive). False when not held.
    bool equip(std::string_view item_type);

    // The weapons held, slot 0 first.
    std::vector<ShootableWeapon*> held_weapons() const;
    // The slot of the weapon in hand; -1 with none.
    int32_t equipped_slot() const;
    // The weapon change: the next or the previous slot, wrapping round, or
    // the slot given. False when that changes nothing (nothing else held,
    // no such slot, or that weapon already in hand).
    bool equip_next();
    bool equip_previous();
    bool equip_slot(int32_t slot);

    void on_create() override;

private:
    InventoryItem* find(std::string_view item_type);
    void ready_weapons();
    bool equip_by_step(int32_t step);
};

}  // namespace uw

#include "platform/packages/onfoot/Inventory.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/packages/onfoot/CharacterRules.h"
#include "platform/packages/onfoot/ItemPickup.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/physics/Collider.h"

namespace uw {

UW_DESCRIBE(InventoryItem, NoBase) {
    d.field("item_type", &InventoryItem::item_type).field("amount", &InventoryItem::amount);
}

UW_DESCRIBE(Inventory, Component) {
    d.field("starting_items", &Inventory::starting_items)
        .field("starting_weapon", &Inventory::starting_weapon)
        .field("items", &Inventory::items)
        .field("equipped", &Inventory::equipped)
        .property<int32_t>("equipped_slot", [](Inventory& i) { return i.equipped_slot(); })
        .op("NextWeapon", &Inventory::equip_next)
        .op("PreviousWeapon", &Inventory::equip_previous)
        .op("EquipSlot", &Inventory::equip_slot);
}

UW_DESCRIBE(ItemPickup, Component) {
    d.field("items", &ItemPickup::items).field("collect_on_touch", &ItemPickup::collect_on_touch);
}

void ItemPickup::on_trigger_enter(Collider& other) {
    // The object is inactive once collected, so a second touch gives nothing. The inventory is
    // searched for upward, since the collider may sit on a child of the character.
    if (!collect_on_touch || !game_object().active_in_hierarchy()) return;
    Inventory* inv = other.game_object().get_component_in_parent<Inventory>();
    if (!inv) return;
    give_to(*inv);
    game_object().set_active(false);
}

// The pointer is into the items vector, so adding a new item type may invalidate it.
InventoryItem* Inventory::find(std::string_view item_type) {
    for (InventoryItem& i : items)
        if (i.item_type == item_type) return &i;
    return nullptr;
}

int32_t Inventory::amount(std::string_view item_type) const {
    for (const InventoryItem& i : items)
        if (i.item_type == item_type) return i.amount;
    return 0;
}

bool Inventory::has(std::string_view item_type) const {
    return std::any_of(items.begin(), items.end(),
                       [&](const InventoryItem& i) { return i.item_type == item_type; });
}

void Inventory::add(const std::string& item_type, int32_t n) {
    if (item_type.empty()) return;
    if (InventoryItem* i = find(item_type))
        i->amount += n;
    else
        items.push_back({item_type, n});
}

bool Inventory::use(const std::string& item_type, int32_t n) {
    InventoryItem* i = find(item_type);
    // Using all that is held leaves the entry at 0, so has() stays true and a weapon of that type
    // remains usable.
    if (!i || i->amount < n) return false;
    i->amount -= n;
    return true;
}

void Inventory::receive(const std::vector<InventoryItem>& list) {
    for (const InventoryItem& item : list) {
        std::optional<int32_t> decided;
        each_rule([&](CharacterRules& r) {
            // Later rule sets are not asked once one has answered; an answer of 0 counts and still
            // adds the item as held.
            if (!decided) decided = r.item_amount(*this, item.item_type, item.amount);
        });
        add(item.item_type, decided ? *decided : item.amount);
    }
    ready_weapons();
}

void Inventory::receive(const ItemPickup& pickup) { receive(pickup.items); }

// A weapon just come by, or one whose clip ran dry with nothing to reload
// from, is loaded at once when its bullets arrive; and with nothing in hand
// the starting weapon, or else the first weapon held, is taken up.
void Inventory::ready_weapons() {
    for (ShootableWeapon* w : weapons()) {
        if (!w->held_by(*this) || w->is_reloading() || w->clip_size < 0 || w->ammo_type.empty()) continue;
        if (w->loaded > 0) continue;
        const int32_t n = std::min(w->clip_size, amount(w->ammo_type));
        if (n > 0 && use(w->ammo_type, n)) w->loaded += n;
    }
    if (equipped && equipped->held_by(*this)) return;
    if (!starting_weapon.empty() && equip(starting_weapon)) return;
    for (ShootableWeapon* w : weapons())
        if (w->held_by(*this)) {
            equip(w->item_type);
            break;
        }
}

bool Inventory::use_ammo(ShootableWeapon& weapon) {
    if (weapon.ammo_type.empty()) return true;  // fires without any
    if (weapon.clip_size < 0) {
        if (!use(weapon.ammo_type, 1)) return false;
    } else {
        if (weapon.loaded <= 0) return false;
        --weapon.loaded;
    }
    // Counted after the shot is paid for, so the rules see what is left; an unlimited clip reports
    // 0 loaded.
    const AmmoCounts c = ammo_counts(weapon);
    each_rule([&](CharacterRules& r) { r.ammo_used(*this, weapon, c.loaded, c.spare); });
    return true;
}

AmmoCounts Inventory::ammo_counts(const ShootableWeapon& weapon) const {
    return {weapon.clip_size < 0 ? 0 : weapon.loaded,
            weapon.ammo_type.empty() ? 0 : amount(weapon.ammo_type)};
}

std::vector<ShootableWeapon*> Inventory::weapons() const {
    // The search has to reach weapons on inactive objects, because equip() switches those objects
    // off and must find them again later.
    return game_object().get_components_in_children<ShootableWeapon>(true);
}

ShootableWeapon* Inventory::weapon_for(std::string_view item_type) const {
    for (ShootableWeapon* w : weapons())
        if (w->item_type == item_type) return w;
    return nullptr;
}

bool Inventory::equip(std::string_view item_type) {
    ShootableWeapon* chosen = weapon_for(item_type);
    if (!chosen || !chosen->held_by(*this)) return false;
    for (ShootableWeapon* w : weapons())
        if (&w->game_object() != &chosen->game_object() && &w->game_object() != &game_object())
            w->game_object().set_active(false);
    chosen->game_object().set_active(true);
    equipped = chosen;
    return true;
}

std::vector<ShootableWeapon*> Inventory::held_weapons() const {
    std::vector<ShootableWeapon*> held = weapons();
    std::erase_if(held, [&](const ShootableWeapon* w) { return !w->held_by(*this); });
    return held;
}

int32_t Inventory::equipped_slot() const {
    const ShootableWeapon* in_hand = equipped.get();
    const std::vector<ShootableWeapon*> held = held_weapons();
    for (size_t k = 0; k < held.size(); ++k)
        if (held[k] == in_hand) return static_cast<int32_t>(k);
    return -1;
}

bool Inventory::equip_slot(int32_t slot) {
    const std::vector<ShootableWeapon*> held = held_weapons();
    if (slot < 0 || static_cast<size_t>(slot) >= held.size()) return false;
    ShootableWeapon* chosen = held[static_cast<size_t>(slot)];
    if (chosen == equipped.get()) return false;
    return equip(chosen->item_type);
}

bool Inventory::equip_by_step(int32_t step) {
    const auto count = static_cast<int32_t>(held_weapons().size());
    if (count < 2 && equipped) return false;
    if (count == 0) return false;
    const int32_t now = equipped_slot();
    // With nothing in hand the change takes up the first weapon (or the
    // last, going back).
    const int32_t next = now < 0 ? (step > 0 ? 0 : count - 1) : ((now + step) % count + count) % count;
    return equip_slot(next);
}

bool Inventory::equip_next() { return equip_by_step(1); }
bool Inventory::equip_previous() { return equip_by_step(-1); }

void Inventory::on_create() {
    if (!starting_items.empty()) receive(starting_items);
}

}  // namespace uw

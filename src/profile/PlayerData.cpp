#include "profile/PlayerData.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/store/SettingsStore.h"
#include "profile/Preferences.h"

namespace {
const char* const kAmmunitionKeys[] = {"Pistol2Bullets", "AssaultRifleBullets", "MachineGunBullets",
                                       "ShotgunBullets", "PistolBullets"};

uw::SettingsStore& store() { return uw::engine().service<uw::SettingsStore>(); }
}  // namespace

UW_DESCRIBE(PlayerData, uw::Component) {
    d.field("Weapons", &PlayerData::Weapons)
        .field("inventory", &PlayerData::inventory)
        .op("loadWeapons", &PlayerData::loadWeapons);
}

// The set-up's own character first: the mission scene holds one set-up
// per vehicle, and a set-up must not arm another one's character.
uw::Inventory* PlayerData::find_inventory() const {
    if (auto* own = game_object().get_component_in_children<uw::Inventory>()) return own;
    uw::Scene* scene = uw::engine().active_scene();
    return scene ? scene->find_first<uw::Inventory>() : nullptr;
}

void PlayerData::on_create() { inventory = find_inventory(); }

void PlayerData::on_start() {
    // Every mission starts with the same aids and bullets, whatever the
    // last one left.
    Preferences& profile = Preferences::Instance();
    profile.set_AutoAim(5);
    for (const std::string& key : ammunition_keys()) store().set_int(key, kMissionBullets);
    profile.set_AutoReload(100);
    recount_carried_bullets();
    loadWeapons();
}

// The five the game has always kept, and the bullets of any other gun the
// character can carry, so that no gun starts a mission empty.
std::vector<std::string> PlayerData::ammunition_keys() {
    std::vector<std::string> keys(std::begin(kAmmunitionKeys), std::end(kAmmunitionKeys));
    if (!inventory) inventory = find_inventory();
    if (inventory)
        for (const uw::ShootableWeapon* w : inventory->weapons())
            if (!w->ammo_type.empty() && std::find(keys.begin(), keys.end(), w->ammo_type) == keys.end())
                keys.push_back(w->ammo_type);
    return keys;
}

// Whatever the character was given when it was made (its starting pistol)
// was counted from the stock the last mission left: it now holds this
// mission's stock, in its clip first, so that its first shot does not write
// the old count back.
void PlayerData::recount_carried_bullets() {
    if (!inventory) return;
    uw::Inventory& inv = *inventory;
    for (uw::ShootableWeapon* w : inv.weapons()) {
        if (w->ammo_type.empty() || !w->held_by(inv) || w->is_reloading()) continue;
        const int32_t stock = std::max(0, store().get_int(w->ammo_type, 0));
        const int32_t loaded = w->has_unlimited_clip() ? 0 : std::min(w->clip_size, stock);
        if (!w->has_unlimited_clip()) w->loaded = loaded;
        if (const int32_t more = stock - loaded - inv.amount(w->ammo_type); more != 0)
            inv.add(w->ammo_type, more);
    }
}

void PlayerData::loadWeapons() {
    for (const WeaponItemBO& item : Weapons) {
        if (!inventory) inventory = find_inventory();
        if (!inventory) continue;
        if (item.getitemstate()) continue;  // locked: not bought
        if (uw::ItemPickup* pickup = item.Weapon.get()) pickup->give_to(*inventory);
    }
}

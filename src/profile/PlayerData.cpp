#include "profile/PlayerData.h"

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "profile/Preferences.h"

namespace {
const char* const kAmmunitionKeys[] = {"Pistol2Bullets", "AssaultRifleBullets", "MachineGunBullets",
                                       "ShotgunBullets", "PistolBullets"};
}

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
    auto& store = uw::engine().service<uw::SettingsStore>();
    for (const char* key : kAmmunitionKeys) store.set_int(key, 500);
    profile.set_AutoReload(100);
    loadWeapons();
}

void PlayerData::loadWeapons() {
    for (const WeaponItemBO& item : Weapons) {
        if (!inventory) inventory = find_inventory();
        if (!inventory) continue;
        if (item.getitemstate()) continue;  // locked: not bought
        if (uw::ItemPickup* pickup = item.Weapon.get()) pickup->give_to(*inventory);
    }
}

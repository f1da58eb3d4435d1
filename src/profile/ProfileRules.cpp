#include "profile/ProfileRules.h"

#include "platform/core/Engine.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"

namespace {
uw::SettingsStore& store() { return uw::engine().service<uw::SettingsStore>(); }
}  // namespace

// What the pickup says is not used: the store keeps the player's stock,
// so bullets carry over from mission to mission.
std::optional<int32_t> ProfileRules::item_amount(uw::Inventory&, const std::string& item_type, int32_t) {
    return store().get_int(item_type, 0);
}

void ProfileRules::ammo_used(uw::Inventory&, uw::ShootableWeapon& weapon, int32_t loaded, int32_t spare) {
    if (weapon.item_type.empty()) return;  // no weapon type to keep it under
    const int32_t count = loaded + spare;
    store().set_int(weapon.item_type + "Bullets", count);
    uw::debug_log(std::to_string(count));
}

void ProfileRules::health_created(uw::CharacterHealth& health) {
    if (health.compare_tag("Player"))
        health.set_shield(static_cast<float>(Preferences::Instance().ShieldValue()));
}

void ProfileRules::reload_started(uw::ShootableWeapon&) {
    if (!GameManager::Instance().isAutoReload) return;
    Preferences& profile = Preferences::Instance();
    profile.set_AutoReload(profile.AutoReload() - 1);
}

void install_profile_rules(uw::Engine& engine) {
    engine.service<uw::CharacterRulebook>().add(std::make_unique<ProfileRules>());
}

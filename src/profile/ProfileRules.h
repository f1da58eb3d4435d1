#pragma once
// The profile's rules inside the on-foot character package: amounts handed
// out come from the store, every shot stores its weapon's bullet count, the
// player's shield starts at the profile's value, and a reload under the
// auto-reload aid spends a charge.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/packages/onfoot/CharacterRules.h"

namespace uw {
class Engine;
}

class ProfileRules : public uw::CharacterRules {
public:
    std::optional<int32_t> item_amount(uw::Inventory&, const std::string& item_type,
                                       int32_t configured) override;
    void ammo_used(uw::Inventory&, uw::ShootableWeapon& weapon, int32_t loaded, int32_t spare) override;
    void health_created(uw::CharacterHealth& health) override;
    void reload_started(uw::ShootableWeapon& weapon) override;
};

// Puts the profile's rules into the engine's character rulebook.
void install_profile_rules(uw::Engine& engine);

#pragma once
// The game's rules inside the on-foot character package:
//   - health: an enemy's health bar follows its health (50 at creation),
//     every hit while health remains is logged and plays the enemy's hit
//     reaction, and a dead gunman is reported to its EnemyBehaviour and
//     taken away 0.2 s after its deactivation comes (never the player's or
//     a civilian's body);
//   - the player's hitscan shots: a hit under auto-aim marks the character,
//     a hit on a "head" deals 100 more and counts the first head shot on
//     each character;
//   - turrets: a gunman's turret fires only while the gunman's weapon is
//     on (always in missions 7, 9 and 10), from the gunman's rifle, at the
//     player (along the rifle in mission 6).

#include "platform/packages/onfoot/CharacterRules.h"

namespace uw {
class Engine;
}

class CombatRules : public uw::CharacterRules {
public:
    void health_created(uw::CharacterHealth& health) override;
    void health_set(uw::CharacterHealth& health, float value) override;
    bool damage_step(uw::CharacterHealth& health, const uw::Damage& damage) override;
    bool deactivate_after_death(uw::CharacterHealth& health) override;

    void hitscan_hit(uw::ShootableWeapon& weapon, const uw::RaycastHit& hit,
                     uw::CharacterHealth* health) override;

    bool turret_may_fire(uw::SimpleTurret& turret) override;
    void turret_firing(uw::SimpleTurret& turret, uw::TurretShot& shot) override;
    void turret_target_dropped(uw::SimpleTurret& turret) override;
};

// Puts the combat rules into the engine's character rulebook, and makes the
// combat components known by name to scenarios and scene data.
void install_combat_rules(uw::Engine& engine);

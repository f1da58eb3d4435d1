#pragma once
// The health of a character: health and shield with their maximums, shield
// regeneration after a pause in the damage, invincibility (always, or for a
// while after spawning), and death when both health and shield are used up.
//
// Events raised on its object: "OnDamage" after every damage it takes,
// "OnDeath" and then "OnRagdollDeath" when it dies (the body goes limp:
// its collider moves to the layer manager's ragdoll layer, so the living
// walk past it). A character set to deactivate on death has its object
// deactivated after the delay.

#include "platform/core/Describe.h"
#include "platform/packages/onfoot/CharacterRules.h"

namespace uw {

class CharacterHealth : public Component {
    UW_COMPONENT(CharacterHealth)
public:
    float max_health = 100;
    float max_shield = 0;
    float shield_regen_rate = 0;   // shield per second; 0: none comes back
    float shield_regen_delay = 3;  // seconds after the last damage before it does
    bool invincible = false;
    float spawn_invincibility_time = 0;  // seconds after a spawn in which damage is refused
    bool deactivate_on_death = false;
    float deactivate_delay = 3;

    float health() const { return health_; }
    void set_health(float h);
    float shield() const { return shield_; }
    void set_shield(float s) { shield_ = s; }
    bool is_dead() const { return dead_; }
    bool is_alive() const { return !dead_; }
    // Game time of the last spawn (creation or respawn).
    double spawn_time() const { return spawn_time_; }
    void set_spawn_time(double t) { spawn_time_ = t; }

    // The public damage entry. Refused while invincible, dead, or within the
    // invincibility time after spawning.
    void damage(float amount, Vec3 point, Vec3 force, GameObject* attacker = nullptr);
    // The same from nowhere in particular (a script, a test): "Damage" by name.
    void damage_by(float amount) { damage(amount, {}, {}, nullptr); }
    // The package's damage step: the shield first, up to what it holds,
    // then the health, down to 0.
    void take_from_shield_then_health(float amount);
    // Alive again, by the respawner.
    void respawned();

    void on_create() override;
    void on_frame() override;

private:
    void die(GameObject* attacker);
    Sequence deactivate_later();

    float health_ = 0;
    float shield_ = 0;
    bool dead_ = false;
    double spawn_time_ = 0;
    double last_damage_time_ = -1e9;
    SequenceHandle deactivation_;
};

}  // namespace uw

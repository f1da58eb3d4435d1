#pragma once
// Hook points of the on-foot character package, where a game adds its own
// rules to the package's steps without changing the package.
//
// A game derives from CharacterRules, overrides the hooks it needs and adds
// an instance to the engine's rulebook:
//
//   engine.service<uw::CharacterRulebook>().add(std::make_unique<MyRules>());
//
// Every hook is asked of every rule set, in the order they were added. A
// hook that returns bool takes over a step of the package when it returns
// true: the package then leaves that step out (the other rule sets are
// still asked, so two sets should not take over the same step).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Service.h"
#include "platform/math/Math.h"
#include "platform/physics/Physics.h"

namespace uw {

class CharacterHealth;
class Collider;
class Engine;
class GameObject;
class Inventory;
class ShootableWeapon;
class SimpleTurret;

// What the public damage entry of a health receives.
struct Damage {
    float amount = 0;
    Vec3 point{};
    Vec3 force{};
    Ref<GameObject> attacker;
};

// One shot of a turret: where its projectile starts and where it goes.
struct TurretShot {
    Vec3 position{};
    Quat rotation{};
    Vec3 direction{0, 0, 1};
};

class CharacterRules {
public:
    virtual ~CharacterRules() = default;

    // ---- character health
    // After the health has set itself up at creation (full health, full
    // shield).
    virtual void health_created(CharacterHealth&) {}
    // Whenever the current health is set, with the new value.
    virtual void health_set(CharacterHealth&, float /*health*/) {}
    // The damage step, once the damage entry's own checks have passed (not
    // invincible, alive, past the invincibility after spawning). The
    // package's step takes the damage off the shield first, then off the
    // health. Force, the damage event, death and shield regeneration follow
    // either way.
    virtual bool damage_step(CharacterHealth&, const Damage&) { return false; }
    // The deactivation a dead character gets after its delay when it is set
    // to deactivate on death. The package's step deactivates the object.
    virtual bool deactivate_after_death(CharacterHealth&) { return false; }
    // The health's part of a respawn. The package's step gives full health
    // and shield and restarts the invincibility after spawning.
    virtual bool respawned(CharacterHealth&) { return false; }

    // ---- inventory and weapons
    // The amount of an item that a pickup or the starting loadout hands out;
    // none keeps the amount configured there. The first rule set with an
    // answer decides.
    virtual std::optional<int32_t> item_amount(Inventory&, const std::string& /*item_type*/,
                                               int32_t /*configured*/) {
        return std::nullopt;
    }
    // After every shot has used its ammunition, with the counts left.
    virtual void ammo_used(Inventory&, ShootableWeapon&, int32_t /*loaded*/, int32_t /*spare*/) {}
    // A reload that really starts (not one refused).
    virtual void reload_started(ShootableWeapon&) {}
    // A hitscan shot hit something, before the package handles the hit
    // (its damage to the health hit, or its push of a body). `health` is the
    // health on the hit object or above it, if any.
    virtual void hitscan_hit(ShootableWeapon&, const RaycastHit&, CharacterHealth* /*health*/) {}

    // ---- simple turret
    virtual void turret_created(SimpleTurret&) {}
    // Asked each frame while the turret has a target; false: it does
    // nothing this frame (no shot, no turning).
    virtual bool turret_may_fire(SimpleTurret&) { return true; }
    // At the start of a shot, with the shot worked out from the turret's
    // fire point; the game may change the fire point, the muzzle location
    // or the shot itself.
    virtual void turret_firing(SimpleTurret&, TurretShot&) {}
    // The turret let go of its target (it left, or it or the turret died).
    virtual void turret_target_dropped(SimpleTurret&) {}
};

class CharacterRulebook : public Service {
public:
    CharacterRulebook() = default;
    explicit CharacterRulebook(Engine&) {}

    CharacterRules& add(std::unique_ptr<CharacterRules> rules);
    const std::vector<std::unique_ptr<CharacterRules>>& all() const { return rules_; }
    bool empty() const { return rules_.empty(); }

    // The rule sets of the running engine (none is fine: the package runs
    // as it is).
    static CharacterRulebook& get();

private:
    std::vector<std::unique_ptr<CharacterRules>> rules_;
};

// Asks a hook of every rule set; true when any took the step over.
// (A hook may add rule sets; the ones asked are those there when it began.)
std::vector<CharacterRules*> current_rules();
template <class Fn>
bool any_rule(Fn&& fn) {
    bool taken = false;
    for (CharacterRules* r : current_rules()) taken = fn(*r) || taken;
    return taken;
}
template <class Fn>
void each_rule(Fn&& fn) {
    for (CharacterRules* r : current_rules()) fn(*r);
}

}  // namespace uw

#include "combat/CombatRules.h"

#include <algorithm>

#include "combat/AutoAimScript.h"
#include "combat/AutoHeadAimScript.h"
#include "combat/CamLookAt.h"
#include "combat/EnemyAutoHeadShoot.h"
#include "combat/EnemyBehaviour.h"
#include "combat/HitMarks.h"
#include "combat/Papolation.h"
#include "combat/PapulationScript.h"
#include "combat/RifleScript.h"
#include "combat/TerrorBehaviour1.h"
#include "mission/MissionRules.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/LayerManager.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/packages/onfoot/SimpleTurret.h"
#include "platform/physics/Collider.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"

namespace {

constexpr float kBarAtCreation = 50;
constexpr double kBodyGoneAfter = 0.2;
constexpr float kHeadShotDamage = 100;

EnemyBehaviour* enemy_of(const uw::CharacterHealth& health) {
    return health.game_object().get_component_in_parent<EnemyBehaviour>();
}

// Does nothing for a character with no EnemyBehaviour above it, or an enemy without a bar, so the
// health callbacks can call it for anyone.
void show_on_bar(const uw::CharacterHealth& health, float value) {
    if (EnemyBehaviour* enemy = enemy_of(health))
        if (uw::Slider* bar = enemy->healthBar.get()) bar->set_value(value);
}

// The body is held as a Ref because it may be destroyed during the wait; it is looked up again
// afterwards rather than kept as a pointer.
uw::Sequence deactivate_later(uw::Ref<uw::GameObject> body, double seconds) {
    co_await uw::wait_seconds(seconds);
    if (uw::GameObject* o = body.get()) o->set_active(false);
}

bool fires_whatever_the_gunman_does(int32_t level) { return mission_rules::of(level).turrets_fire_freely; }

}  // namespace

// ---------------------------------------------------------------- health

void CombatRules::health_created(uw::CharacterHealth& health) { show_on_bar(health, kBarAtCreation); }

void CombatRules::health_set(uw::CharacterHealth& health, float value) { show_on_bar(health, value); }

bool CombatRules::damage_step(uw::CharacterHealth& health, const uw::Damage& damage) {
    const float from_shield = std::min(std::max(health.shield(), 0.0f), damage.amount);
    health.set_shield(health.shield() - from_shield);
    const float rest = damage.amount - from_shield;
    if (health.health() <= 0) return true;
    uw::debug_log("here: " + uw::format_float(health.health()) + " " + uw::to_text(&health.game_object()));
    if (EnemyBehaviour* enemy = enemy_of(health))
        enemy->Hurt();
    else if (health.game_object().get_component<uw::Animator>())
        uw::debug_log("hitting player");
    if (rest > 0) health.set_health(std::max(0.0f, health.health() - rest));
    return true;
}

bool CombatRules::deactivate_after_death(uw::CharacterHealth& health) {
    uw::GameObject& body = health.game_object();
    // The player's body waits for a revive, a civilian's lies where it fell.
    if (!body.compare_tag("Player") && !body.compare_tag("Civilian")) {
        // The gunman is told at once, while the body itself stays active for another 0.2 s.
        if (EnemyBehaviour* enemy = enemy_of(health)) {
            enemy->isDead = true;
            enemy->isOnce = true;
        }
        if (uw::Collider* c = body.get_component<uw::Collider>())
            if (uw::LayerManager* layers = uw::LayerManager::find()) layers->restore_collision_settings(*c);
        health.start_sequence(deactivate_later(body, kBodyGoneAfter), "DeactivateOnDeath");
    }
    // Auto-aim is paid for by the characters it helped to kill.
    const HitMarks* marks = HitMarks::Find(body);
    Preferences& profile = Preferences::Instance();
    // Outside the tag test, so it applies to whichever character carries the mark. The mark is a
    // flag, so several auto-aimed hits on one character cost a single use at its death, and the
    // stock isn't taken below 0.
    if (marks && marks->autoaimhit && profile.AutoAim() >= 1) profile.set_AutoAim(profile.AutoAim() - 1);
    return true;
}

// ---------------------------------------------------------------- the player's shots

void CombatRules::hitscan_hit(uw::ShootableWeapon& weapon, const uw::RaycastHit& hit,
                              uw::CharacterHealth* health) {
    // Held as a Ref so that the check after the damage call can tell whether the character was
    // destroyed by it.
    const uw::Ref<uw::CharacterHealth> h(health);
    if (!h) return;
    GameManager& game = GameManager::Instance();
    // Marked before the extra head damage below, so that a killing head shot already finds the
    // mark when the death is charged.
    if (game.isAutoAim) HitMarks::On(h->game_object()).autoaimhit = true;
    const uw::GameObject* struck = hit.game_object();
    if (struck && struck->name() == "head") {
        uw::Vec3 origin, direction;
        // The shot's ray is asked for only to get the direction of the push, which is normalised
        // before the weapon's force scales it.
        weapon.shot_ray(origin, direction);
        h->damage(kHeadShotDamage, hit.point, direction.normalized() * weapon.impact_force, &weapon.owner());
        if (!h) return;  // nothing stays of it to mark
        HitMarks& marks = HitMarks::On(h->game_object());
        // Only the first head shot on a character counts: three on the same one add 1 to the bonus
        // and use up one auto head-shot, though each deals the extra damage.
        if (!marks.headhitt) {
            marks.headhitt = true;
            game.headShootBonus += 1;
            if (game.isAutoHeadShoot) {
                Preferences& profile = Preferences::Instance();
                profile.set_AutoHeadShoot(profile.AutoHeadShoot() - 1);
            }
        }
    }
    // The weapon's own damage follows.
    uw::debug_log("count");
}

// ---------------------------------------------------------------- gunmen's turrets

bool CombatRules::turret_may_fire(uw::SimpleTurret& turret) {
    // A turret with no gunman above it has nobody to hold the gun.
    const TerrorBehaviour1* gunman = turret.game_object().get_component_in_parent<TerrorBehaviour1>();
    if (!gunman) return false;
    return gunman->isfire || fires_whatever_the_gunman_does(GameManager::Instance().CurrentLevel);
}

void CombatRules::turret_firing(uw::SimpleTurret& turret, uw::TurretShot& shot) {
    if (!turret.fire_point || !turret.muzzle_location) {
        uw::GameObject* holder = turret.game_object().parent();
        const uw::GameObject& around = holder ? *holder : turret.game_object();
        if (RifleScript* rifle = around.get_component_in_children<RifleScript>()) {
            if (!turret.fire_point) turret.fire_point = rifle->game_object();
            if (!turret.muzzle_location) turret.muzzle_location = rifle->muzel;
        }
    }
    const uw::Transform& head = turret.head().transform();
    const uw::Transform& from = turret.fire_point ? turret.fire_point->transform() : head;
    shot.position = from.position();
    shot.rotation = head.rotation();
    // The head looks away from its target; in one mission the rifle aims itself.
    shot.direction = mission_rules::of(GameManager::Instance().CurrentLevel).shots_follow_the_rifle
                         ? from.forward()
                         : -head.forward();
}

void CombatRules::turret_target_dropped(uw::SimpleTurret&) { uw::debug_log("Killed"); }

// The rulebook takes ownership of the rules object. The static_type results are dropped, as the
// calls are made only to have each component type known.
void install_combat_rules(uw::Engine& engine) {
    engine.service<uw::CharacterRulebook>().add(std::make_unique<CombatRules>());
    TerrorBehaviour1::static_type();
    RifleScript::static_type();
    EnemyBehaviour::static_type();
    HitMarks::static_type();
    Papolation::static_type();
    PapulationScript::static_type();
    AutoAimScript::static_type();
    AutoHeadAimScript::static_type();
    EnemyAutoHeadShoot::static_type();
    CamLookAt::static_type();
}

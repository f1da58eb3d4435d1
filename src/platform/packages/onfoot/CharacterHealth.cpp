/*
 * Turns damage into lost shield and health, then death. Damage enters through damage(), which
 * offers the amount to the rule sets and falls back on take_from_shield_then_health when none
 * takes it over. Health is only written in set_health, so the rule sets hear of each change. Death
 * holds until respawned() clears it, and the frame step only regrows the shield.
 */
#include "platform/packages/onfoot/CharacterHealth.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/packages/onfoot/LayerManager.h"
#include "platform/packages/onfoot/ObjectEvents.h"
#include "platform/physics/Rigidbody.h"

namespace uw {

UW_DESCRIBE(CharacterHealth, Component) {
    d.field("max_health", &CharacterHealth::max_health)
        .field("max_shield", &CharacterHealth::max_shield)
        .field("shield_regen_rate", &CharacterHealth::shield_regen_rate)
        .field("shield_regen_delay", &CharacterHealth::shield_regen_delay)
        .field("invincible", &CharacterHealth::invincible)
        .field("spawn_invincibility_time", &CharacterHealth::spawn_invincibility_time)
        .field("deactivate_on_death", &CharacterHealth::deactivate_on_death)
        .field("deactivate_delay", &CharacterHealth::deactivate_delay)
        .property<float>(
            "health", [](CharacterHealth& h) { return h.health(); },
            [](CharacterHealth& h, float v) { h.set_health(v); })
        .property<float>(
            "shield", [](CharacterHealth& h) { return h.shield(); },
            [](CharacterHealth& h, float v) { h.set_shield(v); })
        .property<bool>("dead", [](CharacterHealth& h) { return h.is_dead(); })
        .op("Damage", &CharacterHealth::damage_by);
}

void CharacterHealth::on_create() {
    // The health_set hooks run here while the shield is still unfilled, before health_created
    // announces the finished setup.
    set_health(max_health);
    shield_ = max_shield;
    spawn_time_ = engine().time();
    each_rule([&](CharacterRules& r) { r.health_created(*this); });
}

void CharacterHealth::set_health(float h) {
    health_ = h;
    each_rule([&](CharacterRules& r) { r.health_set(*this, h); });
}

// With shield 30 and health 100, an amount of 50 takes 30 from the shield and 20 from the health,
// leaving 0 and 80. A negative shield counts as empty, and set_health is skipped when the shield
// absorbs everything.
void CharacterHealth::take_from_shield_then_health(float amount) {
    const float from_shield = std::min(std::max(shield_, 0.0f), amount);
    shield_ -= from_shield;
    const float rest = amount - from_shield;
    if (rest > 0) set_health(std::max(0.0f, health_ - rest));
}

void CharacterHealth::damage(float amount, Vec3 point, Vec3 force, GameObject* attacker) {
    if (invincible || dead_ || amount <= 0) return;
    const double now = engine().time();
    if (now < spawn_time_ + spawn_invincibility_time) return;

    const Damage d{amount, point, force, Ref<GameObject>(attacker)};
    if (!any_rule([&](CharacterRules& r) { return r.damage_step(*this, d); }))
        take_from_shield_then_health(amount);

    if (Rigidbody* body = game_object().get_component<Rigidbody>()) body->add_impulse(force);
    ObjectEvents::get().raise(game_object(), "OnDamage", {amount, point, force, Ref<GameObject>(attacker)});
    last_damage_time_ = now;
    // Checked after the rules and the OnDamage listeners have run, so health they restored
    // prevents the death, and a death caused by damage from inside a listener is not repeated.
    if (!dead_ && health_ <= 0 && shield_ <= 0) die(attacker);
}

void CharacterHealth::die(GameObject* attacker) {
    // Set before the events, so that damage dealt by a death listener is refused.
    dead_ = true;
    ObjectEvents& events = ObjectEvents::get();
    events.raise(game_object(), "OnDeath", {0, transform().position(), {}, Ref<GameObject>(attacker)});
    if (LayerManager* layers = LayerManager::find())
        if (Collider* c = game_object().get_component<Collider>()) layers->set_ragdoll(*c);
    events.raise(game_object(), "OnRagdollDeath", {0, transform().position(), {}, Ref<GameObject>(attacker)});
    if (deactivate_on_death && game_object().active_in_hierarchy())
        deactivation_ = start_sequence(deactivate_later(), "DeactivateOnDeath");
}

Sequence CharacterHealth::deactivate_later() {
    co_await wait_seconds(deactivate_delay);
    if (!any_rule([&](CharacterRules& r) { return r.deactivate_after_death(*this); }))
        game_object().set_active(false);
}

void CharacterHealth::respawned() {
    dead_ = false;
    // A deactivation still waiting out its delay would otherwise switch off the revived character.
    // This and the layer change happen even when a rule set takes over the rest.
    stop_sequence(deactivation_);
    if (LayerManager* layers = LayerManager::find())
        if (Collider* c = game_object().get_component<Collider>()) layers->restore_collision_settings(*c);
    if (any_rule([&](CharacterRules& r) { return r.respawned(*this); })) return;
    set_health(max_health);
    shield_ = max_shield;
    spawn_time_ = engine().time();
}

void CharacterHealth::on_frame() {
    if (dead_ || shield_regen_rate <= 0 || shield_ >= max_shield) return;
    // The last damage time starts far in the past, so a character never hurt regenerates without
    // waiting.
    if (engine().time() - last_damage_time_ < shield_regen_delay) return;
    shield_ = std::min(max_shield, shield_ + shield_regen_rate * engine().delta_time());
}

}  // namespace uw

#include "platform/packages/onfoot/ShootableWeapon.h"

#include "platform/core/Engine.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/Effects.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ObjectEvents.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace uw {

UW_DESCRIBE(ShootableWeapon, Component) {
    d.field("item_type", &ShootableWeapon::item_type)
        .field("ammo_type", &ShootableWeapon::ammo_type)
        .field("clip_size", &ShootableWeapon::clip_size)
        .field("loaded", &ShootableWeapon::loaded)
        .field("fire_rate", &ShootableWeapon::fire_rate)
        .field("reload_time", &ShootableWeapon::reload_time)
        .field("auto_reload", &ShootableWeapon::auto_reload)
        .field("fire_point", &ShootableWeapon::fire_point)
        .field("hitscan_range", &ShootableWeapon::hitscan_range)
        .field("hitscan_damage", &ShootableWeapon::hitscan_damage)
        .field("impact_force", &ShootableWeapon::impact_force)
        .field("hit_effect", &ShootableWeapon::hit_effect)
        .field("muzzle_flash", &ShootableWeapon::muzzle_flash)
        .property<bool>("reloading", [](ShootableWeapon& w) { return w.is_reloading(); })
        .op("Fire", &ShootableWeapon::fire)
        .op("Reload", &ShootableWeapon::start_reload);
}

Inventory* ShootableWeapon::inventory() const { return game_object().get_component_in_parent<Inventory>(); }

bool ShootableWeapon::held_by(const Inventory& inv) const { return item_type.empty() || inv.has(item_type); }

// The inventory's object comes first, then the character controller's, then the weapon's own; the
// raycast ignores this object, and damage names it as the source.
GameObject& ShootableWeapon::owner() const {
    if (Inventory* inv = inventory()) return inv->game_object();
    if (CharacterController* cc = game_object().get_component_in_parent<CharacterController>())
        return cc->game_object();
    return game_object();
}

bool ShootableWeapon::fire() {
    Inventory* inv = inventory();
    if (is_reloading()) return false;
    if (!ammo_type.empty() && !inv) return false;
    if (inv && !held_by(*inv)) return false;
    const double now = engine().time();
    if (fire_rate > 0 && now < last_fire_ + 1.0 / fire_rate - 1e-9) return false;
    if (!has_unlimited_clip() && !ammo_type.empty() && loaded <= 0) {
        if (auto_reload) start_reload();
        return false;
    }
    if (inv && !inv->use_ammo(*this)) return false;
    last_fire_ = now;
    flash();
    hitscan();
    if (auto_reload && !has_unlimited_clip() && !ammo_type.empty() && loaded <= 0) start_reload();
    return true;
}

bool ShootableWeapon::start_reload() {
    if (is_reloading() || has_unlimited_clip() || is_full()) return false;
    Inventory* inv = inventory();
    if (!inv || ammo_type.empty() || inv->amount(ammo_type) < 1) return false;
    if (!game_object().active_in_hierarchy()) return false;
    // The rules hear of it before the sequence starts, so is_reloading() is still false inside
    // reload_started.
    each_rule([&](CharacterRules& r) { r.reload_started(*this); });
    reload_ = start_sequence(reloading(), "Reload");
    return true;
}

Sequence ShootableWeapon::reloading() {
    co_await wait_seconds(reload_time);
    // Looked up afresh, since the weapon may have changed hands or the spare rounds been spent
    // during the wait.
    Inventory* inv = inventory();
    if (!inv) co_return;
    // With a clip of 12, 5 loaded and 4 spare, this is min(7, 4) = 4, giving 9 loaded. The clip
    // grows only if the inventory gives up the rounds.
    const int32_t n = std::min(clip_size - loaded, inv->amount(ammo_type));
    if (n > 0 && inv->use(ammo_type, n)) loaded += n;
}

void ShootableWeapon::shot_ray(Vec3& origin, Vec3& direction) const {
    if (const Character* c = game_object().get_component_in_parent<Character>();
        c && c->aim_ray(origin, direction))
        return;
    const Transform& from = fire_point ? fire_point->transform() : transform();
    origin = from.position();
    direction = from.forward();
}

void ShootableWeapon::flash() {
    if (muzzle_flash.empty()) return;
    const Transform& from = fire_point ? fire_point->transform() : transform();
    spawn_effect(muzzle_flash, from.position() + from.forward() * kMuzzleAhead, from.rotation(),
                 kFlashSeconds);
}

void ShootableWeapon::hitscan() {
    Vec3 origin, dir;
    shot_ray(origin, dir);
    GameObject& shooter = owner();
    RaycastHit hit;
    // A miss ends here with no event or effect, though the shot has already been paid for.
    if (!engine().service<PhysicsWorld>().raycast(origin, dir, hit, hitscan_range,
                                                  {hit_mask, QueryTriggers::Ignore, &shooter}))
        return;
    const Vec3 force = dir.normalized() * impact_force;
    // Held as a Ref and read again below, because the rules and the OnHit handlers run before the
    // damage and may destroy the health.
    Ref<CharacterHealth> health(hit.game_object()->get_component_in_parent<CharacterHealth>());
    each_rule([&](CharacterRules& r) { r.hitscan_hit(*this, hit, health.get()); });
    if (GameObject* target = hit.game_object())
        ObjectEvents::get().raise(*target, "OnHit",
                                  {hitscan_damage, hit.point, force, Ref<GameObject>(&shooter)});
    if (CharacterHealth* h = health.get()) {
        h->damage(hitscan_damage, hit.point, force, &shooter);
    } else if (Rigidbody* body = hit.rigidbody(); body && !body->is_kinematic) {
        body->add_impulse(force);
    }
    spawn_effect(hit_effect, hit.point, Quat::look_rotation(hit.normal), 0.5f);
}

}  // namespace uw

#include "platform/packages/onfoot/SimpleTurret.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/Effects.h"
#include "platform/packages/onfoot/ObjectEvents.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/view/Look.h"

namespace uw {

UW_DESCRIBE(SimpleTurret, Component) {
    d.field("fire_rate", &SimpleTurret::fire_rate)
        .field("fire_range", &SimpleTurret::fire_range)
        .field("turning_speed", &SimpleTurret::turning_speed)
        .field("projectile", &SimpleTurret::projectile)
        .field("muzzle_flash", &SimpleTurret::muzzle_flash)
        .field("muzzle_location", &SimpleTurret::muzzle_location)
        .field("smoke", &SimpleTurret::smoke)
        .field("smoke_location", &SimpleTurret::smoke_location)
        .field("fire_sound", &SimpleTurret::fire_sound)
        .field("fire_sound_delay", &SimpleTurret::fire_sound_delay)
        .field("fire_point", &SimpleTurret::fire_point)
        .field("turret_head", &SimpleTurret::turret_head)
        .field("target_tag", &SimpleTurret::target_tag)
        .field("target", &SimpleTurret::target)
        .op("Fire", &SimpleTurret::fire);
}

// The projectile ignores this object's colliders, so a turret mounted on a character does not hit
// its carrier.
GameObject& SimpleTurret::shooter() const {
    if (auto* cc = game_object().get_component_in_parent<CharacterController>()) return cc->game_object();
    if (auto* h = game_object().get_component_in_parent<CharacterHealth>()) return h->game_object();
    return game_object();
}

void SimpleTurret::on_create() {
    // Delay and squared range are worked out once, here: a rate of 2 gives 0.5 s, a range of 30
    // gives 900. Later changes to fire_rate or fire_range do not reach them.
    fire_delay_ = fire_rate > 0 ? 1.0f / fire_rate : 1e9f;
    // Puts the last shot one full delay before time 0, so the first one need not wait.
    last_fire_ = -fire_delay_;
    sqr_range_ = fire_range * fire_range;
    set_enabled(false);  // nothing to do until a target comes
    ObjectEvents::get().listen(game_object(), "OnDeath", *this, [this](const EventArgs&) { drop_target(); });
    each_rule([&](CharacterRules& r) { r.turret_created(*this); });
}

void SimpleTurret::on_destroy() {
    // The engine or its events service may already be gone at shutdown, so both are looked up in
    // ways that can come back empty.
    if (Engine* e = Engine::current_or_null())
        if (auto* events = e->find_service<ObjectEvents>()) events->stop_listening(*this);
}

void SimpleTurret::on_trigger_enter(Collider& other) {
    // One target at a time: another tagged object entering meanwhile is ignored, and has to enter
    // again once the target is dropped.
    if (target || !other.compare_tag(target_tag)) return;
    target = &other.game_object();
    set_enabled(true);
    ObjectEvents::get().listen(*target, "OnDeath", *this, [this](const EventArgs&) { drop_target(); });
}

void SimpleTurret::on_trigger_exit(Collider& other) {
    if (!target || &other.game_object() != target.get()) return;
    drop_target();
    set_enabled(false);
}

void SimpleTurret::drop_target() {
    if (!target) return;
    // Called while target is still set, so the rules can see who is being let go.
    each_rule([&](CharacterRules& r) { r.turret_target_dropped(*this); });
    // Names the target as source, so the subscription to the turret's own OnDeath stays.
    if (GameObject* t = target.get()) ObjectEvents::get().stop_listening(*t, "OnDeath", *this);
    target.reset();
}

void SimpleTurret::on_frame() {
    GameObject* t = target.get();
    if (!t) return;
    // A single refusal holds back the turning as well as the shot.
    for (CharacterRules* r : current_rules())
        if (!r->turret_may_fire(*this)) return;
    Engine& e = engine();
    Transform& h = head().transform();
    // Points from target to head. With the head at (0, 1, 0) and the target at (0, 0, 10), flat is
    // (0, 0, -10); the head turns to face that, and default_shot negates its forward to shoot
    // along +z.
    const Vec3 to_head = h.position() - t->transform().position();
    if (e.time() > last_fire_ + fire_delay_ && to_head.sqr_length() < sqr_range_) fire();
    if (!target) return;  // a shot's handlers may have ended it all
    const Vec3 flat{to_head.x, 0, to_head.z};
    // The share of the remaining turn made this frame: speed 5 at 0.02 s gives 0.1, so the head
    // slows as it lines up.
    if (flat.sqr_length() > 1e-8f)
        h.set_rotation(slerp(h.rotation(), Quat::look_rotation(flat), turning_speed * e.delta_time()));
}

TurretShot SimpleTurret::default_shot() const {
    const Transform& h = head().transform();
    const Transform& from = fire_point ? fire_point->transform() : h;
    return {from.position(), h.rotation(), -h.forward()};
}

void SimpleTurret::fire() {
    TurretShot shot = default_shot();
    each_rule([&](CharacterRules& r) { r.turret_firing(*this, shot); });
    Engine& e = engine();
    last_fire_ = e.time();
    Scene* scene = e.active_scene();
    if (!scene || !scene->running()) return;
    GameObject& p = scene->create_object("Projectile");
    p.transform().set_position(shot.position);
    p.transform().set_rotation(shot.rotation);
    Projectile& pr = p.add_component<Projectile>();
    pr.settings = projectile;
    pr.direction = shot.direction;
    pr.shooter = &shooter();
    // Its tracer lies along the way it flies, whichever way the shot faces.
    if (const auto* looks = e.find_service<LookLibrary>())
        if (Look* tracer = looks->attach(p, "Projectile"))
            tracer->turn_parts(shot.rotation.inverse() * Quat::look_rotation(shot.direction));
    if (GameObject* m = muzzle_location.get())
        spawn_effect(muzzle_flash, m->transform().position(), m->transform().rotation(), 0.1f);
    if (GameObject* s = smoke_location.get())
        spawn_effect(smoke, s->transform().position(), s->transform().rotation(), 1.0f);
    play_fire_sound();
}

void SimpleTurret::play_fire_sound() {
    if (!fire_sound) return;
    if (fire_sound_delay > 0)
        start_sequence(fire_sound_later());
    else
        fire_sound->play();
}

Sequence SimpleTurret::fire_sound_later() {
    co_await wait_seconds(fire_sound_delay);
    // Read again after the wait, as the audio source may have gone in the meantime.
    if (AudioSource* s = fire_sound.get()) s->play();
}

}  // namespace uw

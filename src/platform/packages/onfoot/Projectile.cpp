/*
 * Flies a shot by sweeping: on_start stamps the birth time and makes the direction a unit vector,
 * then each physics step tests the stretch ahead before the object moves along it. A hit puts it
 * at the hit point, deals damage or an impulse once, and destroys it.
 */
#include "platform/packages/onfoot/Projectile.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace uw {

UW_DESCRIBE(ProjectileSettings, NoBase) {
    d.field("speed", &ProjectileSettings::speed)
        .field("damage", &ProjectileSettings::damage)
        .field("impact_force", &ProjectileSettings::impact_force)
        .field("lifetime", &ProjectileSettings::lifetime);
}

UW_DESCRIBE(Projectile, Component) {
    d.field("settings", &Projectile::settings)
        .field("direction", &Projectile::direction)
        .field("shooter", &Projectile::shooter);
}

void Projectile::on_start() {
    born_ = engine().time();
    direction = direction.normalized();
}

void Projectile::on_physics_step() {
    if (done_) return;
    Engine& e = engine();
    // A usable direction has squared length 1 after on_start, so under 0.5 means there is nowhere
    // to fly.
    if (e.time() - born_ > settings.lifetime || direction.sqr_length() < 0.5f) {
        done_ = true;
        e.destroy(game_object());
        return;
    }
    // At speed 40 and a 0.02 s step this is 0.8: the ray covers just the stretch the shot then
    // moves, leaving no gap between steps.
    const float step = settings.speed * e.delta_time();
    const Vec3 from = transform().position();
    RaycastHit hit;
    const QueryFilter filter{kAllLayers, QueryTriggers::Ignore, shooter.get()};
    PhysicsWorld& world = e.service<PhysicsWorld>();
    // A ray does not see a shape it starts in, and a shot fired point-blank
    // (a muzzle pressed against someone) starts in its target: what the shot
    // is in, or touches, where it stands is what it hits.
    if (const std::vector<Collider*> in = world.overlap_sphere(from, 0, filter); !in.empty()) {
        hit.collider = in.front();
        hit.point = from;
        hit.normal = -direction;
    } else if (!world.raycast(from, direction, hit, step, filter)) {
        transform().set_position(from + direction * step);
        return;
    }
    done_ = true;
    transform().set_position(hit.point);
    const Vec3 force = direction * settings.impact_force;
    // The search goes up the parents, so a collider on a child object counts too; a body is pushed
    // only when no health is found.
    if (CharacterHealth* h = hit.game_object()->get_component_in_parent<CharacterHealth>())
        h->damage(settings.damage, hit.point, force, shooter.get());
    else if (Rigidbody* body = hit.rigidbody(); body && !body->is_kinematic)
        body->add_impulse(force);
    e.destroy(game_object());
}

}  // namespace uw

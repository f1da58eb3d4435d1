#include "content/kit/Gunman.h"

#include <algorithm>

#include "combat/CamLookAt.h"
#include "combat/EnemyAutoHeadShoot.h"
#include "combat/EnemyBehaviour.h"
#include "combat/RifleScript.h"
#include "combat/TerrorBehaviour1.h"
#include "content/SceneKit.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/LayerManager.h"
#include "platform/packages/onfoot/SimpleTurret.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Slider.h"
#include "platform/view/ParticleSystem.h"

namespace kit {

namespace {

constexpr float kHeight = 1.8f;  // metres
constexpr float kRadius = 0.4f;
// Dead, it lies for this long before it is counted and taken away: long
// enough for its fall to show, short enough that its gun falls silent with
// it (the turret fires until the death is counted).
constexpr float kCountedAfter = 0.3f;

// Turns the stage's raw pointers into the engine references the scripts store, in the same order;
// no characters gives an empty list.
std::vector<uw::Ref<uw::GameObject>> refs(const std::vector<uw::GameObject*>& objects) {
    return {objects.begin(), objects.end()};
}

}  // namespace

// One table, built on the first call and shared by all gunmen, so the returned reference stays
// valid afterwards. The builder adds clips to the body from here alone: a clip that a script is to
// play by name needs an entry.
const std::vector<ClipLength>& gunman_clips() {
    // Lengths of a body at walking pace: the hit reactions are short, the
    // slow-motion falls long; the idle and look-around poses loop.
    static const std::vector<ClipLength> clips = {
        {"idle", 2.0f, true},
        {"hit", 0.4f, false},
        {"ShootForward", 1.0f, true},
        {"DieBackShootStanding", 1.6f, false},
        {"Run2", 0.8f, true},
        {"LookAround2", 3.0f, true},
        {"SitdownLookAround", 4.0f, true},
        {"IdleSitdownOnce", 2.5f, false},
        {"InjuryRun", 0.9f, true},
        {"HittedSitdown", 0.8f, false},
        {"HittedStand", 0.7f, false},
        {"HittedShootPos", 0.6f, false},
        {"SlowmotionDieSitting", 2.4f, false},
        {"SlowmotionDieWalking", 2.4f, false},
        {"SlowmotionDieShooting", 2.4f, false},
        {"SlowmotionDieStanding", 2.2f, false},
        {"Run", 0.7f, true},
        {"Walking", 1.1f, true},
        {"Walking2", 1.2f, true},
        {"Fishing", 5.0f, true},
        {"IdleFishing", 4.0f, true},
        {"Standup", 1.2f, false},
        {"StandupSlowly", 2.0f, false},
        {"ShootStand", 1.0f, true},
        {"ShootPos", 1.0f, true},
    };
    return clips;
}

Gunman gunman(uw::Scene& s, uw::GameObject* parent, const Stage& stage, const GunmanOptions& o) {
    if (stage.characters.empty())
        require(nullptr, "gunman \"" + o.name + "\"", "any player character to aim at");
    Gunman g;
    uw::GameObject& root = placed(s, parent, o.name, o.where);
    g.root = &root;
    g.brain = &root.add_component<TerrorBehaviour1>();
    g.enemy = &root.add_component<EnemyBehaviour>();
    auto& walker = root.add_component<uw::CharacterController>();
    walker.radius = kRadius;
    walker.height = kHeight;
    walker.center = {0, kHeight / 2, 0};
    auto& capsule = root.add_component<uw::CapsuleCollider>();
    capsule.radius = kRadius;
    capsule.height = kHeight;
    capsule.center = {0, kHeight / 2, 0};
    auto& death_sound = root.add_component<uw::AudioSource>();
    death_sound.clip = "GunmanDeath";
    death_sound.length = 1.5f;
    if (o.on_map) {
        auto& icon = root.add_component<uw::MapItem>();
        icon.icon = "enemy";
        icon.colour = "red";
    }
    g.health = &root.add_component<uw::CharacterHealth>();
    g.health->max_health = o.health;
    g.health->deactivate_on_death = true;
    g.health->deactivate_delay = kCountedAfter;

    // The turret first: see the header.
    uw::GameObject& t = object(s, &root, "Turret", {0, 1.3f, 0});
    // Its sight meets only what it may take for its target (the player's
    // layer), not the crowd round it.
    t.set_layer(uw::LayerManager::kSightLayer);
    // Its head looks away from what it fires at.
    t.transform().set_local_rotation(uw::Quat::from_euler(0, 180, 0));
    g.turret = &t.add_component<uw::SimpleTurret>();
    uw::SimpleTurret& turret = *g.turret;
    turret.fire_rate = o.fire_rate;
    turret.fire_range = o.fire_range;
    turret.projectile.speed = o.shot_speed;
    turret.projectile.damage = o.damage;
    // A shot goes a little past the sight and no further.
    turret.projectile.lifetime = std::max(0.5f, (o.sight + 5) / std::max(o.shot_speed, 1.0f));
    turret.smoke.clear();
    auto& shot_sound = t.add_component<uw::AudioSource>();
    shot_sound.clip = "GunShot";
    shot_sound.length = 0.3f;
    turret.fire_sound = shot_sound;
    g.sight = &t.add_component<uw::SphereCollider>();
    g.sight->is_trigger = true;
    g.sight->radius = o.sight;

    uw::GameObject& body = object(s, &root, "Body");
    g.body = &body.add_component<uw::AnimationPlayer>();
    looks::figure(body, o.figure, o.height);
    for (const ClipLength& c : gunman_clips())
        g.body->add_clip(c.name, c.seconds, c.loops ? uw::WrapMode::Loop : uw::WrapMode::Clamp);
    uw::GameObject& rifle = object(s, &body, "Rifle", {0.25f, 1.3f, 0.5f});
    g.rifle = &rifle;
    rifle.add_component<RifleScript>().muzel = object(s, &rifle, "Muzzle", {0, 0, 0.6f});

    uw::GameObject& head = object(s, &root, "head", {0, kHeight - 0.05f, 0});
    g.head = &head;
    head.add_component<uw::SphereCollider>().radius = 0.22f;
    g.head_aim = &head.add_component<EnemyAutoHeadShoot>();
    g.head_aim->Players = refs(stage.characters);
    g.head_aim->isAutoAim = o.auto_aim;

    // Over its head, turned to the camera; not on a canvas of its own, or
    // it would count as part of the player's screen.
    uw::GameObject& bar = object(s, &root, "HealthBar", {0, kHeight + 0.5f, 0});
    g.bar = &bar.add_component<uw::Slider>();
    g.bar->set_range(0, o.health);
    g.bar->set_value(o.health);
    bar.add_component<CamLookAt>();

    uw::GameObject& blood = object(s, &root, "Blood", {0, 1.2f, 0}, {}, false);
    g.blood = &blood;
    auto& spray = blood.add_component<uw::ParticleSystem>();
    spray.settings.burst = 12;
    spray.settings.rate = 0;
    spray.settings.lifetime = 0.5f;
    spray.settings.start_speed = 1.5f;
    spray.settings.colour = {0.55f, 0.04f, 0.04f};
    spray.settings.size = 0.14f;

    EnemyBehaviour& e = *g.enemy;
    e.Players = refs(stage.characters);
    e.isAutoAim = o.auto_aim;
    e.health = g.health;
    e.healthBar = *g.bar;
    e.Objective = o.objective;
    e.Bagpos = o.bag;

    TerrorBehaviour1& b = *g.brain;
    b.targets = refs(stage.characters);
    b.enemyLevel = o.enemyLevel;
    b.shotRange = o.shotRange;
    b.shotDelay = o.shotDelay;
    b.blood = blood;
    std::array<TerrorBehaviour1::Points*, 3> sets = {&b.attackwaypoints1, &b.attackwaypoints2,
                                                     &b.attackwaypoints3};
    for (size_t k = 0; k < sets.size(); ++k) {
        std::vector<uw::Vec3> points = o.waypoints[k];
        if (points.empty()) points.push_back(o.where.at);
        for (size_t n = 0; n < points.size(); ++n) {
            const std::string point = o.name + "Point" + std::to_string(k + 1) + "_" + std::to_string(n + 1);
            sets[k]->emplace_back(placed(s, parent, point, {points[n]}));
        }
    }
    return g;
}

}  // namespace kit

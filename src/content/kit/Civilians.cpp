#include "content/kit/Civilians.h"

#include "combat/EnemyBehaviour.h"
#include "combat/Papolation.h"
#include "combat/PapulationScript.h"
#include "content/SceneKit.h"
#include "content/kit/Looks.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/view/Look.h"

namespace kit {

namespace {

constexpr float kHeight = 1.7f;  // metres
constexpr float kRadius = 0.3f;

uw::CharacterController& walker_body(uw::GameObject& o) {
    auto& cc = o.add_component<uw::CharacterController>();
    cc.radius = kRadius;
    cc.height = kHeight;
    // The capsule is centred at half its height, 0.85 m up, so it reaches from 0 to 1.7 m and the
    // object's origin lies at the feet.
    cc.center = {0, kHeight / 2, 0};
    return cc;
}

// Inside a point's volume from the start, a civilian could be sent to that
// very point by its first step (entering the volume sends it anywhere but
// where it was sent), and would stand there for good.
bool starts_inside(const std::vector<uw::GameObject*>& points, uw::Vec3 at) {
    for (const uw::GameObject* p : points)
        if (const auto* volume = p ? p->get_component<uw::BoxCollider>() : nullptr) {
            const uw::geom::Aabb box = volume->bounds();
            if (at.x >= box.min.x && at.x <= box.max.x && at.z >= box.min.z && at.z <= box.max.z) return true;
        }
    return false;
}

}  // namespace

uw::GameObject& civilian_point(uw::Scene& s, uw::GameObject* parent, const std::string& name, uw::Vec3 at,
                               uw::Vec3 size) {
    uw::GameObject& p = placed(s, parent, name, {at}, "CivilainPoint");
    auto& volume = p.add_component<uw::BoxCollider>();
    volume.is_trigger = true;
    volume.size = size;
    // Half the height lifts the box onto the ground: the default 2 x 3 x 2 volume is centred at
    // 1.5 and spans 0 to 3 m above the point.
    volume.center = {0, size.y / 2, 0};
    return p;
}

Civilian civilian(uw::Scene& s, uw::GameObject* parent, const Stage& stage, const CivilianOptions& o) {
    if (o.points.size() < 2) require(nullptr, "civilian \"" + o.name + "\"", "two points to walk between");
    if (starts_inside(o.points, o.where.at))
        require(nullptr, "civilian \"" + o.name + "\"", "a place to start outside its points' volumes");
    Civilian c;
    uw::GameObject& root = placed(s, parent, o.name, o.where, "Civilian");
    c.root = &root;
    c.enemy = &root.add_component<EnemyBehaviour>();
    c.enemy->Players = {stage.characters.begin(), stage.characters.end()};
    c.animator = &root.add_component<uw::Animator>();
    c.animator->add_state("walk").add_state("run").add_state("Die").add_state("Die2");
    c.animator->default_state = "walk";
    c.agent = &root.add_component<uw::NavAgent>();
    c.agent->speed = o.speed;
    c.agent->angular_speed = 360;
    // Two passing on a pavement keep this clear of each other: a little more
    // than their bodies need, so that they step round rather than bump.
    c.agent->radius = 0.4f;
    walker_body(root);
    auto& scream = root.add_component<uw::AudioSource>();
    scream.clip = "Scream";
    scream.length = 1.2f;
    if (o.on_map) root.add_component<uw::MapItem>().icon = "civilian";
    looks::figure(root, looks::Figure::Civilian, kHeight);
    c.walk = &root.add_component<Papolation>();
    for (uw::GameObject* p : o.points) c.walk->TargetPoiints.emplace_back(p);

    // Health below the root: the game takes a civilian shot dead through
    // the body, and one struck by a vehicle through the "Collider".
    uw::GameObject& body = object(s, &root, "Body");
    c.health = &body.add_component<uw::CharacterHealth>();
    c.health->max_health = o.health;
    c.health->deactivate_on_death = true;
    c.health->deactivate_delay = 0.5f;
    uw::GameObject& hips = object(s, &body, "Hips");
    uw::GameObject& struck = object(s, &hips, "Collider");
    c.collider = &struck;
    // A little wider than the walker's own capsule, so a bumper meets it
    // first.
    auto& shape = struck.add_component<uw::CapsuleCollider>();
    shape.radius = kRadius + 0.05f;
    shape.height = kHeight;
    shape.center = {0, kHeight / 2, 0};
    return c;
}

Walker straight_walker(uw::Scene& s, uw::GameObject* parent, const WalkerOptions& o) {
    Walker w;
    uw::GameObject& root = placed(s, parent, o.name, o.where);
    w.root = &root;
    walker_body(root);
    auto& animator = root.add_component<uw::Animator>();
    animator.add_state("walk");
    // Dressed as a civilian, but nothing scares or hurts it: a map tells
    // it from the people the player must mind.
    looks::figure(root, looks::Figure::Civilian, kHeight).map.kind = looks::on_map::kPasserBy;
    w.walk = &root.add_component<PapulationScript>();
    w.walk->moveSpeed = o.speed;
    // Clear of its own capsule, a stride and more ahead.
    object(s, &root, "start", {0, 1.0f, kRadius + 0.15f});
    object(s, &root, "end", {0, 1.0f, kRadius + 1.3f});
    return w;
}

}  // namespace kit

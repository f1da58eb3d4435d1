#include "app/autoplay/PlayerInput.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/math/Geometry.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UiRect.h"
#include "platform/view/Camera.h"

namespace player_input {

uw::Character* find_player(const uw::Scene& scene) {
    uw::Character* first = nullptr;
    for (uw::Character* c : scene.find_all<uw::Character>()) {
        if (!c->player_controlled || !c->is_active_and_enabled()) continue;
        if (c->crosshair) return c;
        if (!first) first = c;
    }
    return first;
}

uw::Vec3 aim_point(const uw::GameObject& target) {
    bool any = false;
    uw::geom::Aabb box;
    for (const uw::Collider* c : target.get_components_in_children<uw::Collider>()) {
        if (c->is_trigger || !c->is_active_and_enabled()) continue;
        const uw::geom::Aabb b = c->bounds();
        box = any ? box.merged(b) : b;
        any = true;
    }
    return any ? (box.min + box.max) * 0.5f : target.transform().position();
}

uw::Vec2 stick_toward(const uw::Character& player, uw::Vec3 direction, float strength) {
    direction.y = 0;
    if (direction.sqr_length() < 1e-8f) return {};
    direction = direction.normalized() * uw::clamp01(strength);
    // The character's own reading of the stick, the other way round.
    const uw::Camera* cam = player.view();
    uw::Vec3 forward = cam ? cam->transform().forward() : player.transform().forward();
    forward.y = 0;
    if (forward.sqr_length() < 1e-8f) forward = uw::Vec3::forward();
    forward = forward.normalized();
    const uw::Vec3 right = uw::cross(uw::Vec3::up(), forward);
    return {uw::dot(direction, right), uw::dot(direction, forward)};
}

namespace {

// What the player's shots leave out: its controller's object and below.
const uw::GameObject* shooter_of(const uw::Character& player) {
    if (const auto* cc = player.game_object().get_component_in_parent<uw::CharacterController>())
        return &cc->game_object();
    return &player.game_object();
}

uw::Vec3 level(uw::Vec3 v) { return {v.x, 0, v.z}; }

// How far to the right of the character's heading line its camera sits,
// metres: over the right shoulder, the crosshair's ray runs that far aside.
float camera_aside(const uw::Character& player) {
    const uw::Camera* cam = player.view();
    const uw::Vec3 ahead = level(player.transform().forward());
    if (!cam || ahead.sqr_length() < 1e-8f) return 0;
    const uw::Vec3 right = uw::cross(uw::Vec3::up(), ahead.normalized());
    return uw::dot(cam->transform().position() - player.transform().position(), right);
}

}  // namespace

uw::Vec3 aim_facing(const uw::Character& player, uw::Vec3 spot, uw::Vec3 point) {
    const uw::Vec3 to = level(point - spot);
    const float d = to.length();
    if (d < 1e-4f) return {};
    // Turned left of the point by the angle the camera's offset makes at
    // that distance, the ray from beside the character meets the point.
    const uw::Vec3 u = to / d;
    const float sin_a = std::fmax(-1.0f, std::fmin(1.0f, camera_aside(player) / d));
    const float cos_a = std::sqrt(1 - sin_a * sin_a);
    return u * cos_a - uw::cross(uw::Vec3::up(), u) * sin_a;
}

float heading_error(const uw::Character& player, uw::Vec3 point) {
    const uw::Vec3 want = aim_facing(player, player.transform().position(), point);
    const uw::Vec3 ahead = level(player.transform().forward());
    if (want.sqr_length() < 1e-8f || ahead.sqr_length() < 1e-8f) return 0;
    const float c = uw::dot(want, ahead.normalized());
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))) * uw::kRadToDeg;
}

uw::GameObject* in_sights(const uw::Character& player, float reach) {
    uw::Vec3 origin, direction;
    if (!player.aim_ray(origin, direction)) return nullptr;
    uw::RaycastHit hit;
    if (!uw::engine().service<uw::PhysicsWorld>().raycast(
            origin, direction, hit, reach, {uw::kAllLayers, uw::QueryTriggers::Ignore, shooter_of(player)}))
        return nullptr;
    return hit.game_object();
}

uw::GameObject* in_sights_from(const uw::Character& player, uw::Vec3 spot, uw::Vec3 toward, float reach) {
    const uw::Camera* cam = player.view();
    const uw::Vec3 ahead = level(player.transform().forward()), wanted = aim_facing(player, spot, toward);
    if (!cam || ahead.sqr_length() < 1e-8f || wanted.sqr_length() < 1e-8f) return nullptr;
    // The camera keeps its place in the character's heading: turned with
    // it from where it stands now to where it would stand there.
    const uw::Quat turn = uw::Quat::look_rotation(wanted) * uw::Quat::look_rotation(ahead).inverse();
    const uw::Transform& eye = cam->transform();
    const uw::Vec3 origin = spot + turn * (eye.position() - player.transform().position());
    const uw::Vec3 direction = turn * eye.forward();
    const uw::QueryFilter filter{uw::kAllLayers, uw::QueryTriggers::Ignore, shooter_of(player)};
    auto& physics = uw::engine().service<uw::PhysicsWorld>();
    constexpr float kLens = 0.1f;  // metres round the camera that must be clear
    if (!physics.overlap_sphere(origin, kLens, filter).empty()) return nullptr;
    uw::RaycastHit hit;
    if (!physics.raycast(origin, direction, hit, reach, filter)) return nullptr;
    return hit.game_object();
}

}  // namespace player_input

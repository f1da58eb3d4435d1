#include "app/PlayerInput.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/math/Geometry.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "platform/view/Camera.h"

namespace player_input {

namespace {

uw::Vec2 canvas_size(const uw::Character& c) { return c.canvas ? c.canvas->size : uw::Vec2{1280, 720}; }

std::string point(uw::Vec2 p) { return "(" + uw::format_float(p.x) + ", " + uw::format_float(p.y) + ")"; }

}  // namespace

uw::Character* find_player(const uw::Scene& scene) {
    uw::Character* first = nullptr;
    for (uw::Character* c : scene.find_all<uw::Character>()) {
        if (!c->player_controlled || !c->is_active_and_enabled()) continue;
        if (c->crosshair) return c;
        if (!first) first = c;
    }
    return first;
}

std::string place_crosshair(uw::Character& player, uw::Vec2 at) {
    uw::UiRect* mark = player.crosshair.get();
    if (!mark) return "the player has no crosshair";
    const uw::Vec2 half = canvas_size(player) * 0.5f;
    if (std::fabs(at.x) > half.x || std::fabs(at.y) > half.y)
        return "the crosshair at " + point(at) + " would be off the screen, which reaches " + point(half) +
               " from its middle";
    mark->anchored_position = at;
    return {};
}

std::string aim_at(uw::Character& player, uw::Vec3 world) {
    const uw::Camera* cam = player.view();
    if (!cam) return "the player has no camera to aim through";
    const uw::Vec3 v = cam->world_to_viewport(world);
    if (!cam->in_view(v)) return "out of sight: turn toward it first";
    const uw::Vec2 size = canvas_size(player);
    return place_crosshair(player, {(v.x - 0.5f) * size.x, (v.y - 0.5f) * size.y});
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
    // The inverse of the character's own reading of the stick.
    const uw::Camera* cam = player.view();
    uw::Vec3 forward = cam ? cam->transform().forward() : player.transform().forward();
    forward.y = 0;
    if (forward.sqr_length() < 1e-8f) forward = uw::Vec3::forward();
    forward = forward.normalized();
    const uw::Vec3 right = uw::cross(uw::Vec3::up(), forward);
    return {uw::dot(direction, right), uw::dot(direction, forward)};
}

}  // namespace player_input

#include "platform/packages/onfoot/Character.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "platform/view/Camera.h"

namespace uw {

UW_DESCRIBE(Character, Component) {
    d.field("move_speed", &Character::move_speed)
        .field("turn_speed", &Character::turn_speed)
        .field("gravity", &Character::gravity)
        .field("player_controlled", &Character::player_controlled)
        .field("camera", &Character::camera)
        .field("crosshair", &Character::crosshair)
        .field("canvas", &Character::canvas)
        .field("figure", &Character::figure)
        .field("move_input", &Character::move_input);
}

// The viewport runs from 0 to 1 on both axes, with y upwards. The point is placed on a plane one
// unit ahead, whose half height at a 60 degree field of view is about 0.577; (0.5, 0.5) gives
// straight ahead.
void viewport_ray(const Camera& camera, Vec2 viewport, Vec3& origin, Vec3& direction) {
    const Transform& t = camera.transform();
    const float half_h = std::tan(camera.field_of_view * 0.5f * kDegToRad);
    const float half_w = half_h * camera.aspect;
    const Vec3 local{(2 * viewport.x - 1) * half_w, (2 * viewport.y - 1) * half_h, 1};
    origin = t.position();
    direction = (t.rotation() * local).normalized();
}

Camera* Character::view() const { return camera ? camera.get() : Camera::main(); }

bool Character::aim_ray(Vec3& origin, Vec3& direction) const {
    const Camera* cam = view();
    const UiRect* mark = crosshair.get();
    // On failure origin and direction are left untouched, so callers must check the result.
    if (!cam || !mark) return false;
    // The crosshair is anchored at the centre of the canvas.
    const Vec2 size = canvas ? canvas->size : Vec2{1280, 720};
    const Vec2 at = mark->anchored_position;
    // On a canvas 1280 wide, a crosshair at x 320 comes to 0.75. A size of zero falls back to the
    // middle.
    const Vec2 viewport{size.x > 0 ? at.x / size.x + 0.5f : 0.5f, size.y > 0 ? at.y / size.y + 0.5f : 0.5f};
    viewport_ray(*cam, viewport, origin, direction);
    return true;
}

Vec3 Character::move_direction() const {
    // Forward is where the camera looks, laid flat; without a camera, where
    // the character itself looks.
    const Camera* cam = view();
    Vec3 forward = cam ? cam->transform().forward() : transform().forward();
    forward.y = 0;
    // A camera looking straight down has no flat forward, and normalising it would fail.
    if (forward.sqr_length() < 1e-8f) forward = Vec3::forward();
    forward = forward.normalized();
    const Vec3 right = cross(Vec3::up(), forward);
    Vec3 dir = right * move_input.x + forward * move_input.y;
    // Only longer inputs are cut, so diagonals are no faster while a half-pushed stick still walks
    // slowly.
    if (dir.sqr_length() > 1) dir = dir.normalized();
    return dir;
}

void Character::on_frame() {
    Engine& e = engine();
    const float dt = e.delta_time();
    if (player_controlled) {
        const Input& input = e.service<Input>();
        move_input = input.movement();
        if (Inventory* inv = game_object().get_component<Inventory>()) {
            // The change first: a press of both fires the weapon taken up.
            if (input.button_pressed(Input::kNextWeapon)) inv->equip_next();
            if (input.button_pressed(Input::kPreviousWeapon)) inv->equip_previous();
            if (input.button_pressed(Input::kReload))
                if (ShootableWeapon* gun = inv->equipped.get()) gun->start_reload();
            if (input.fire_held())
                if (ShootableWeapon* gun = inv->equipped.get()) gun->fire();
        }
    }
    const Vec3 dir = move_direction();
    CharacterController* cc = game_object().get_component<CharacterController>();
    if (cc && cc->is_active_and_enabled()) {
        fall_speed_ = cc->is_grounded() ? gravity * dt : fall_speed_ + gravity * dt;
        cc->move(dir * (move_speed * dt) + Vec3{0, -fall_speed_ * dt, 0});
        if (cc->is_grounded()) fall_speed_ = 0;
    } else {
        transform().set_position(transform().position() + dir * (move_speed * dt));
    }
    if (Animator* a = figure.get()) a->set_bool(kMovingParameter, dir.sqr_length() > 0.01f);
    if (dir.sqr_length() > 1e-6f && dt > 0) {
        const Quat now = transform().rotation();
        const Quat want = Quat::look_rotation(dir);
        const float apart = angle(now, want);
        const float step = turn_speed * dt;
        transform().set_rotation(apart <= step ? want : slerp(now, want, step / apart));
    }
}

}  // namespace uw

#pragma once
// The on-foot character: walks by the movement controls relative to the
// way its camera looks, turns toward where it walks, falls when nothing
// holds it up, fires the weapon in hand while the fire control is held, and
// changes weapon on the next- and previous-weapon controls (the input's
// virtual buttons "NextWeapon" and "PreviousWeapon").
// The player aims through a crosshair on the HUD: its shots go from the
// camera through the crosshair's place on the screen.
//
// A character not driven by the controls (a scripted one) is moved by
// whoever sets its `move_input`. Its figure's animator, when it has one,
// is told whether it walks: its boolean "moving", every frame.

#include "platform/core/Describe.h"

namespace uw {

class Animator;
class Camera;
class Canvas;
class CharacterController;
class UiRect;

class Character : public Component {
    UW_COMPONENT(Character)
public:
    static constexpr const char* kMovingParameter = "moving";

    float move_speed = 4;    // metres per second at full stick
    float turn_speed = 720;  // degrees per second
    float gravity = 20;      // metres per second squared
    bool player_controlled = true;
    Ref<Camera> camera;     // none: the main camera
    Ref<UiRect> crosshair;  // none: shots go from the weapon's fire point
    Ref<Canvas> canvas;     // the HUD the crosshair sits on
    Ref<Animator> figure;   // none: nobody is told how it moves
    Vec2 move_input{};      // (right, forward), each -1..1, this frame

    // The ray of the player's aim; false without a camera and a crosshair.
    bool aim_ray(Vec3& origin, Vec3& direction) const;
    // Where the controls would walk it, in the world (unit length or less).
    Vec3 move_direction() const;
    Camera* view() const;

    void on_frame() override;

private:
    float fall_speed_ = 0;
};

// A viewport point (0..1 across the screen) as a ray from the camera.
void viewport_ray(const Camera& camera, Vec2 viewport, Vec3& origin, Vec3& direction);

}  // namespace uw

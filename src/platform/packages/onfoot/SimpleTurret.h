#pragma once
// A gun that looks after itself: it waits, switched off, until something
// tagged as its target (the player) walks into its sphere trigger; then it
// turns its head toward the target (yaw only) and fires projectiles at the
// fire rate while the target is within the fire range, with a muzzle flash,
// smoke and the fire sound. It lets go of the target when the target
// leaves the trigger (and switches off again), or when the target or the
// turret's own object raises "OnDeath".
//
// The turret head looks away from the target; its shots go the other way,
// toward the target.

#include <string>

#include "platform/core/Describe.h"
#include "platform/packages/onfoot/CharacterRules.h"
#include "platform/packages/onfoot/Projectile.h"
#include "platform/physics/ContactListener.h"

namespace uw {

class AudioSource;

class SimpleTurret : public Component, public ContactListener {
    UW_COMPONENT(SimpleTurret)
public:
    float fire_rate = 1;  // shots per second
    float fire_range = 30;
    float turning_speed = 5;
    ProjectileSettings projectile;
    std::string muzzle_flash = "MuzzleFlash";
    Ref<GameObject> muzzle_location;  // none: no flash
    std::string smoke = "Smoke";
    Ref<GameObject> smoke_location;  // none: no smoke
    Ref<AudioSource> fire_sound;
    float fire_sound_delay = 0;   // seconds after the shot
    Ref<GameObject> fire_point;   // none: the head
    Ref<GameObject> turret_head;  // none: the turret's own object
    std::string target_tag = "Player";

    Ref<GameObject> target;

    float fire_delay() const { return fire_delay_; }
    double last_fire_time() const { return last_fire_; }
    float sqr_fire_range() const { return sqr_range_; }
    GameObject& head() const { return turret_head ? *turret_head : game_object(); }
    // The character whose colliders its shots pass through.
    GameObject& shooter() const;
    // The shot as the turret's own points give it.
    TurretShot default_shot() const;
    void fire();
    void drop_target();

    void on_create() override;
    void on_frame() override;
    void on_destroy() override;
    void on_trigger_enter(Collider& other) override;
    void on_trigger_exit(Collider& other) override;

private:
    void play_fire_sound();
    Sequence fire_sound_later();
    float fire_delay_ = 1;
    double last_fire_ = -1;
    float sqr_range_ = 0;
};

}  // namespace uw

#pragma once
// A firearm of the character package: a clip of a given size (or none, when
// every shot comes straight from the spare bullets), a fire rate, a reload
// that takes its time, an automatic reload when the clip runs dry, and a
// hitscan shot along the fire direction over its range that damages the
// health it hits and pushes a loose body.
//
// The shot goes from the character's aim (the camera through the HUD
// crosshair) when the character has one, otherwise from the fire point
// along its forward axis. A character's own colliders never stop its shots.

#include <string>

#include "platform/core/Describe.h"
#include "platform/physics/Physics.h"

namespace uw {

class Inventory;

class ShootableWeapon : public Component {
    UW_COMPONENT(ShootableWeapon)
public:
    std::string item_type;   // the inventory item that gives the use of it
    std::string ammo_type;   // the item it fires; empty: needs none
    int32_t clip_size = 12;  // below 0: unlimited
    int32_t loaded = 0;
    float fire_rate = 4;  // shots per second
    float reload_time = 1.5f;
    bool auto_reload = false;
    Ref<GameObject> fire_point;  // none: the weapon's own object
    float hitscan_range = 100;
    float hitscan_damage = 20;
    float impact_force = 10;
    uint32_t hit_mask = kAllLayers;
    std::string hit_effect;    // spawned where a shot lands; empty: nothing
    std::string muzzle_flash;  // spawned at the muzzle as a shot leaves; empty: nothing

    // One shot, when the weapon is held, not reloading, ready by its fire
    // rate and loaded. An empty clip starts the automatic reload instead.
    bool fire();
    // Refused while reloading, with an unlimited or full clip, or without a
    // spare bullet.
    bool start_reload();
    bool is_reloading() const { return reload_.running(); }
    bool has_unlimited_clip() const { return clip_size < 0; }
    bool is_full() const { return !has_unlimited_clip() && loaded >= clip_size; }
    bool held_by(const Inventory& inventory) const;

    Inventory* inventory() const;
    // Whose shots these are: the character carrying it.
    GameObject& owner() const;
    void shot_ray(Vec3& origin, Vec3& direction) const;
    double last_fire_time() const { return last_fire_; }

private:
    static constexpr float kMuzzleAhead = 0.3f;   // metres ahead of the fire point
    static constexpr float kFlashSeconds = 0.1f;  // of game time
    void flash();
    void hitscan();
    Sequence reloading();
    SequenceHandle reload_;
    double last_fire_ = -1e9;
};

}  // namespace uw

#pragma once
// What the HUD of a mission tells the player, read from the mission scene:
// the labels of the HUD's bare numbers, the player's health, shield and
// weapon, the objectives left, which aid is on, what the crosshair is on
// and where a shot would land.

#include <functional>
#include <string>
#include <vector>

#include "app/terminal/UiScreen.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace uw {
class CarDashboard;
class Scene;
class GameObject;
class Character;
}  // namespace uw

namespace terminal {

// The labels of the mission manager's bare HUD numbers ("Auto
// head-shot"); empty outside a mission. The result panels label their
// reward lines themselves.
struct MissionHud;
// `last`, the previous read of the HUD, if any, saves looking the car's
// dashboard up again.
Labels mission_labels(const uw::Scene* scene, const MissionHud* last = nullptr);

struct MissionHud {
    bool in_mission = false;  // the scene has a mission manager
    int mission = 0;
    int objectives = 0;
    bool time_stopped = false;

    // The player: the object the map follows (the character on foot, the
    // vehicle it drives) and the character itself.
    uw::Ref<uw::GameObject> followed;
    uw::Ref<uw::Character> character;

    bool has_health = false;
    float health = 0, max_health = 0;
    float shield = 0, max_shield = 0;
    bool dead = false;

    std::string weapon;      // the weapon in hand, by its name; empty: none
    float weapon_reach = 0;  // metres its shots carry
    int loaded = 0, clip = 0, spare = 0;
    bool unlimited_clip = false;
    bool reloading = false;

    bool auto_aim = false;
    bool auto_head_shot = false;
    bool auto_reload = false;

    // At the wheel of a car or on a motorbike: its speed in km/h and its
    // gear (none for a motorbike), as the car's dashboard shows them (its
    // texts, which are then the scene's own), else read off the vehicle.
    bool at_wheel = false;
    std::string speed, gear;
    uw::Ref<uw::GameObject> speed_text, gear_text;

    // The traffic car the car door button takes the player into, if it
    // shows for one (the car it names comes to where that one is).
    uw::Ref<uw::GameObject> takeover;

    // The scene's car dashboard, looked for once while it is there.
    uw::Ref<uw::CarDashboard> dashboard;

    // The crosshair's ray; where it meets the world, and the character it
    // is on, once `find_target` has looked.
    bool aiming = false;
    uw::Vec3 aim_origin{}, aim_direction{};
    uw::Vec3 aim_point{};
    std::string target;

    // The HUD's own numbers, labelled, in the order the HUD row shows them
    // (the clock, the coins, the aid charges): read from the elements
    // themselves, so a panel laid over them on the touch screen never
    // takes them off the terminal's row.
    struct Number {
        std::string label;
        std::string text;
        uw::Ref<uw::GameObject> object;
    };
    std::vector<Number> numbers;

    // The panels that belong to the HUD rather than over it: the HUD
    // itself (the panel that holds the clock), the instruction bar, the
    // rolling hints.
    uw::Ref<uw::GameObject> hud_panel;
    uw::Ref<uw::GameObject> instruction_panel;
    uw::Ref<uw::GameObject> hints_panel;
};

// `last`, the previous read, if any, saves looking the player up again.
MissionHud read_mission_hud(const uw::Scene* scene, const MissionHud* last = nullptr);

// The nearest solid thing a ray meets within `reach`, leaving out what is
// on `ignore` or below it.
using RayTest =
    std::function<bool(uw::Vec3 origin, uw::Vec3 direction, float reach, const uw::GameObject* ignore,
                       uw::Vec3& point, const uw::GameObject*& hit)>;
// Where the crosshair's ray lands and whom it is on.
void find_target(MissionHud& hud, const RayTest& ray);

}  // namespace terminal

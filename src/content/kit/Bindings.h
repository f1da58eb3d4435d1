#pragma once
// Zones that give orders: the player (on foot, or in the vehicle it drives,
// which carries the tag "Player") walks in, and the calls wired to the zone
// run, the way a button's do. A mission says "when the player walks in
// here, gunman 2 looks around" with
//
//   kit::BindingZoneOptions o;
//   o.name = "LookoutZone";
//   o.at = {12, 0, 30};
//   o.size = {6, 3, 4};
//   o.on_enter = {kit::gunman_command(guard, 4)};
//   kit::binding_zone(s, &mission, o);
//
// Any operation by name will do: uw::OperationBinding::of(target, "Type",
// "operation", argument).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/reflect/Binding.h"

namespace uw {
class Scene;
class TriggerBindings;
}  // namespace uw

namespace kit {

struct Gunman;

struct BindingZoneOptions {
    std::string name = "BindingZone";
    uw::Vec3 at{};
    uw::Vec3 size{3, 3, 3};      // metres, standing on the ground
    std::string tag = "Player";  // who sets it off; empty: anyone
    // An order is given once, the first time the player walks in; without
    // it, every time.
    bool once = true;
    std::vector<uw::OperationBinding> on_enter{};
    std::vector<uw::OperationBinding> on_exit{};  // when the one who set it off walks out
    bool active = true;
};

// The zone, untagged (the player's own zones take no notice of it) and off
// the minimap, under `parent`.
uw::TriggerBindings& binding_zone(uw::Scene& s, uw::GameObject* parent, const BindingZoneOptions& options);

// A command for a kit gunman (its TerrorBehaviour1's doCommand): 4 looks
// around, 5 freezes it where it stands, any other runs it to an attack
// position.
uw::OperationBinding gunman_command(const Gunman& gunman, int32_t command);

}  // namespace kit

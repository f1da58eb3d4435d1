#pragma once
// Short-lived objects of the running scene: muzzle flashes, smoke, impacts.

#include <string>

#include "platform/math/Math.h"

namespace uw {

class GameObject;

// An object of that name at the pose, gone after `lifetime` seconds of game
// time, looking as the scene's look library says a thing of that name
// looks (if it says). Nothing when the name is empty or no scene runs.
GameObject* spawn_effect(const std::string& name, Vec3 position, Quat rotation, float lifetime);

}  // namespace uw

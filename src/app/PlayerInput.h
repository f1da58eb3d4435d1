#pragma once
// What a player's fingers do on the mission screen, for the scenario
// runner and the bot alike: the stick that walks the character, and the
// crosshair dragged over what to shoot at. The shot goes from the camera
// through the crosshair; the character turns only by walking.

#include <string>

#include "platform/math/Math.h"

namespace uw {
class Character;
class GameObject;
class Scene;
}  // namespace uw

namespace player_input {

// The character the player plays: the first active, player-controlled one
// with a crosshair, else the first without; none when nobody plays.
uw::Character* find_player(const uw::Scene& scene);

// Puts the crosshair at `at`, canvas units from the middle of the screen,
// as a touch dragging it there would. Empty, or why it cannot.
std::string place_crosshair(uw::Character& player, uw::Vec2 at);
// Drags the crosshair so that its ray passes through `world`. Empty, or why
// not: the point is out of the camera's view (turn toward it first).
std::string aim_at(uw::Character& player, uw::Vec3 world);
// What a shot at `target` aims for: the middle of the solid colliders on it
// and below it, else its position.
uw::Vec3 aim_point(const uw::GameObject& target);

// The stick (right, forward, each -1..1) that walks `player` along
// `direction` in the world, at `strength` (0..1): forward is where its
// camera looks.
uw::Vec2 stick_toward(const uw::Character& player, uw::Vec3 direction, float strength = 1);

}  // namespace player_input

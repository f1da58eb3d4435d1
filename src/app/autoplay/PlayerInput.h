#pragma once
// What a player's thumbs do on the mission screen, for the scenario runner
// and the bot alike. The stick walks the character relative to where its
// camera looks, and the character turns toward where it walks. The shot
// goes from the camera through the HUD's crosshair, which the game holds
// where it rests (or over a target, while an aiming aid is on): so a
// player aims by turning, a light push of the stick toward the target.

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

// What a shot at `target` aims for: the middle of the solid colliders on it
// and below it, else its position.
uw::Vec3 aim_point(const uw::GameObject& target);

// The stick (right, forward, each -1..1) that walks `player` along
// `direction` in the world, pushed as far as `strength` (0..1).
uw::Vec2 stick_toward(const uw::Character& player, uw::Vec3 direction, float strength = 1);

// Which way on the ground (a unit vector; zero on the point itself) the
// character standing at `spot` must face for the crosshair's ray at rest
// to pass over `point`: straight at it with the camera behind, a little to
// the left of it with the camera over the right shoulder, the nearer the
// more.
uw::Vec3 aim_facing(const uw::Character& player, uw::Vec3 spot, uw::Vec3 point);
// How far the character's heading is from that facing, degrees on the
// ground (0 to 180): the crosshair's ray passes over the point at 0.
float heading_error(const uw::Character& player, uw::Vec3 point);
// The light push that turns the character toward `point` while it barely
// moves: it turns as fast as a full push would.
inline constexpr float kTurningPush = 0.05f;

// What the crosshair's ray meets first, as the player's shot would (the
// player's own colliders and triggers left out), within `reach` metres;
// none when it meets nothing or the player cannot aim.
uw::GameObject* in_sights(const uw::Character& player, float reach = 100);

// What the middle of the view would meet first were the player standing
// at `spot` lined up on `toward` (facing it as `aim_facing` says), the camera following it as it follows the
// player now; none when it would meet nothing, or the camera would sit
// inside something solid (the player would see no more than a wall).
uw::GameObject* in_sights_from(const uw::Character& player, uw::Vec3 spot, uw::Vec3 toward,
                               float reach = 100);

}  // namespace player_input

#pragma once
// The map's legend: what the missions' things are drawn as. What a thing
// is, the content says where it makes it, in the map kind of its look
// (kit::looks::on_map); the legend turns each kind into its glyph, colour
// and layer, and asks the game only for what a look cannot know:
//
//   G  a gunman: red, yellow once hit; x once down
//   o  a civilian: green, yellow when it runs; x once down; white, a
//      passer-by (whom nothing scares or hurts)
//   &  a figure of a cutscene, in the colour its look gives
//   C  a car (blue: a police car of a cutscene)   M  a motorbike
//   c  road traffic (reversed: the one the car door button takes)
//   b  the bag, wherever the story has it lie     !  an item to pick up
//   *  a shot in flight
//   the player's zones: $ the shop, F the finish, , where the gunfight
//      starts, ? a pickup, R the friend's reward; the story's: B the boss,
//      g the gangsters, D the drop point, P the parking place, A the cash
//      machine
//
// The rest the screen decides itself, from the engine and its packages:
//
//   #  a wall or a building (a solid collider that stands across the
//      slice height and moves with no body), = a loose body (a crate),
//      : a trigger zone; a thing's own colliders are left to its look
//   .  a road (a traffic lane)
//   ↑  the player, pointing the way it faces (↗ → ↘ ↓ ↙ ← ↖), wherever the
//      game's "Player" tag is; at the wheel or on a bike, the vehicle in
//      the player's colour, the arrow ahead of it
//   *  a muzzle flash beside the one who fired
//   E ◎ $ ! •  the minimap's icons (a gunman, a goal, ...) in their
//      colours; a goal off the map shows on its edge, the way it lies
// and the screen fade dims the map as it covers the screen. While a
// cutscene plays the map looks where it plays (through its camera, when it
// has one of its own).

#include <string>
#include <vector>

#include "app/terminal/MapView.h"

namespace terminal {

MapKinds mission_map_kinds();

// One line per glyph, for the keys screen.
std::vector<std::string> map_legend();

}  // namespace terminal

#pragma once
// The kinds of thing the missions hold, as the map draws them:
//
//   #  a wall or a building (a solid collider that stands across the
//      slice height and moves with no body)
//   :  a trigger zone            $  the shop zone
//   G  a gunman: red, yellow once hit
//   o  a character (a civilian green, yellow when it runs)
//   x  a character that is down
//   =  a loose body (a crate, a barrel)
//   !  an item lying in the world, to pick up
//   *  a shot in flight, or a muzzle flash beside the one who fired
//   ↑  the player, pointing the way it faces (↗ → ↘ ↓ ↙ ← ↖); at the
//      wheel or on a bike, the vehicle in the player's colour, the arrow
//      ahead of it
//   .  a road (a traffic lane)   C  a car (blue: police)   M  a motorbike
//   c  road traffic
//   the story zones by their role: B the boss, g the gangsters, D the
//      drop point, P the parking place, A the cash machine, V the car of
//      the story; the player's zones: F the finish, , where the gunfight
//      starts, ? a pickup, R the friend's reward
//   b  the bag, wherever the story has it lie
//   &  a figure of a cutscene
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

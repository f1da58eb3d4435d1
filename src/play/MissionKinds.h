#pragma once
// The kinds of thing today's missions hold, as the map draws them:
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
//   ↑  the player, pointing the way it faces (↗ → ↘ ↓ ↙ ← ↖)
//   .  a road (a traffic lane)   C  a car   M  a motorbike   c  traffic
//   E ◎ $ ! •  the minimap's icons (a gunman, a goal, ...) in their colours
// and the screen fade dims the map as it covers the screen.
//
// The missions' own things (story zones, cutscene figures) add their kinds
// to this table as they arrive.

#include <string>
#include <vector>

#include "play/MapView.h"

namespace play {

MapKinds mission_map_kinds();

// One line per glyph, for the keys screen.
std::vector<std::string> map_legend();

}  // namespace play

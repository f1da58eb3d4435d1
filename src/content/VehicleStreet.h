#pragma once
// A small street for the vehicles' scenarios, not part of the game: the
// player at a car's door, a motorbike across the road, the HUD's enter and
// exit buttons, the screen fade, the minimap and the sounds, built and
// wired by the scene kit as the mission scene's are.

namespace uw {
class SceneRegistry;
}

constexpr int kVehicleStreetScene = 92;

void register_vehicle_street(uw::SceneRegistry& scenes);

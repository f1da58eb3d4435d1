#pragma once
// The HUD's pieces a picture shows over the 3D view, drawn into its pixels:
// the crosshair where the player's aim is, as opaque as its panels are.

#include <cstdint>
#include <vector>

namespace uw {
class Scene;
}

namespace record {

// Into `rgba` (rows of RGBA from the top, `width` x `height`).
void draw_hud(const uw::Scene& scene, std::vector<uint8_t>& rgba, int width, int height);

}  // namespace record

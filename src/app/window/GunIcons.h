#pragma once
// The shop's guns as the window draws them: each its own silhouette, made
// of boxes in a frame of the gun's proportions, so a handgun, a rifle, a
// machine gun and a shotgun read apart at a glance.

#include <string_view>
#include <vector>

namespace window {

struct GunPart {
    // Left, top, right, bottom, as fractions of the frame (y down).
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct GunIcon {
    float aspect = 2;  // the frame's width over its height
    std::vector<GunPart> parts;
};

// The picture of the gun a shop sprite shows; none for a sprite that is no
// gun's.
const GunIcon* gun_icon(std::string_view sprite);

}  // namespace window

#pragma once
// The root of an interface: a rectangle the size of the screen in canvas
// units, which screen-space placement (a crosshair over an enemy) scales
// viewport points by.

#include "platform/core/Describe.h"
#include "platform/ui/UiRect.h"

namespace uw {

class Canvas : public UiRect {
    UW_COMPONENT(Canvas)
public:
    Canvas() { size = {1280, 720}; }

    // Viewport point (0..1 across the screen) to an anchored position on
    // this canvas, whose anchor is its centre.
    Vec2 viewport_to_canvas(Vec2 viewport) const {
        return {viewport.x * size.x - size.x * 0.5f, viewport.y * size.y - size.y * 0.5f};
    }
};

}  // namespace uw

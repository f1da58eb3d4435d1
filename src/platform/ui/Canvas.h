#pragma once
// The root of an interface: a rectangle the size of the screen in canvas
// units, which screen-space placement (a crosshair over an enemy) scales
// viewport points by.
//
// Its size is also the reference size its scaler lays the interface out
// for: on a screen of another size the canvas is scaled by a factor between
// the widths' ratio and the heights' (`match_width_or_height` 0: the
// widths', 1: the heights', taken in between on a log scale), and holds as
// many canvas units as the screen then spans, so that elements anchored to
// its edges stay at the edges.

#include "platform/core/Describe.h"
#include "platform/ui/UiRect.h"

namespace uw {

class Canvas : public UiRect {
    UW_COMPONENT(Canvas)
public:
    Canvas() { size = {1280, 720}; }

    float match_width_or_height = 0.5f;

    // Viewport point (0..1 across the screen) to an anchored position on
    // this canvas, whose anchor is its centre.
    Vec2 viewport_to_canvas(Vec2 viewport) const {
        return {viewport.x * size.x - size.x * 0.5f, viewport.y * size.y - size.y * 0.5f};
    }

    // Pixels per canvas unit on a screen of `screen` pixels; 1 for a screen
    // or a reference size with no area.
    float scale_factor(Vec2 screen) const;
    // The canvas's rectangle on that screen, in canvas units about its centre.
    UiBox screen_box(Vec2 screen) const;
};

}  // namespace uw

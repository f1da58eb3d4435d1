#pragma once
// Draws a laid-out interface as a phone draws it: panels with their
// backdrops, images as tiles in their colour (an icon or a label where no
// picture exists), texts in the TrueType font with their rich-text styles,
// buttons lit under the pointer and while pressed and dimmed while they
// take no touch, sliders and bars, the screen fade, and the HUD's own
// pieces: the crosshair (red on a target), the minimap with its icons and
// the labels of its bare numbers.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/terminal/UiScreen.h"
#include "app/window/Fonts.h"
#include "app/window/Painter.h"
#include "app/window/UiLayout.h"

namespace window {

// What the interface's owner knows that the elements do not say.
struct UiState {
    const UiNode* hover = nullptr;      // the button under the pointer
    const UiNode* pressed = nullptr;    // the button the pointer went down on
    const UiNode* highlight = nullptr;  // the button the keys or a gamepad chose
    bool on_target = false;             // the crosshair is on someone
    const terminal::Labels* labels = nullptr;
    // Which of the HUD's labelled numbers has its aid on ("Auto-aim").
    std::vector<std::string> aids_on;
};

// The minimap's "you" as a dart seen from above: its tip, one wing, the
// notch between the wings and the other wing, in pixels from the map's
// middle, for a heading in degrees clockwise from the map's up. A plain
// triangle whose corners lie nearly as far out as its tip reads as
// pointing along one of its corners; the notch leaves one way to read it.
struct MapArrow {
    float x[4], y[4];
};
MapArrow map_arrow(float heading_degrees, float size);

class UiPainter {
public:
    UiPainter(Painter& painter, Fonts& fonts) : painter_(painter), fonts_(fonts) {}

    // `after` runs once the subtree of `node` is drawn (none: at the end),
    // for what belongs with it under whatever lies above it.
    void paint(const UiLayout& layout, const UiState& state, const UiNode* node = nullptr,
               const std::function<void()>& after = {});

    // Text in a box at `size` pixels, shrunk until it fits, centred up and
    // down; `unit` is the pixels of a canvas unit there (for <size=N>).
    // Shared with the HUD's own readouts.
    void text_in(const PixelBox& box, const std::string& text, bool rich, float size, Rgba colour,
                 Align align = Align::Centre, float alpha = 1, float unit = 1);

private:
    void panel(const UiNode& n);
    void image(const UiNode& n, const UiState& s);
    void text(const UiNode& n, const UiState& s);
    void button(const UiNode& n, const UiState& s);
    void slider(const UiNode& n);
    void minimap(const UiNode& n);
    void far_goals(const uw::Minimap& m, float cx, float cy, float rim, float alpha);
    void crosshair(const PixelBox& box, float alpha, bool on_target);
    void bar(const PixelBox& box, float fill, Rgba colour, float alpha);

    Painter& painter_;
    Fonts& fonts_;
};

// The colour of a sprite's tile: its own when it is named for a colour,
// else one of a few that tell pictures apart.
Rgba sprite_colour(const std::string& sprite);
// A map item's colour by its name ("red", "#ff8800"), white when unknown.
Rgba named_colour(const std::string& name, Rgba fallback = {1, 1, 1, 1});

}  // namespace window

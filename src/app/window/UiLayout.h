#pragma once
// The running scene's interface laid out on a screen of some pixels, the
// way a phone lays it out: every canvas scaled to the screen by its
// reference size, every element placed by its rectangle (anchors, pivot,
// local scale) inside its parent's, opacity multiplied down the control
// groups, a scrolled strip masked to its viewport.
//
// What is drawn over what: children after their parent, and among
// siblings, those that came on screen later after those already there
// (ties in scene order). So a panel opened over the screen lies above it,
// wherever the scene author put it. A touch goes to the topmost solid
// thing under it (a button, a slider, an image, a panel that shows a
// backdrop); a button takes it when that thing is the button or lies
// inside it; text alone lets a touch through.
//
// A panel shows a backdrop when it holds something solid: a box behind its
// contents when it is smaller than the screen, a dimming of what lies
// beneath when it is a screen-sized panel of the canvas opened over other
// things (a pause panel over the HUD). A box laid over texts or solid
// things drawn before it hides them, as a dialog's picture does on a
// phone; one over the 3D view alone lets it through. The strip a carousel
// scrolls shows none: it is what slides in the carousel's own box.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/window/Painter.h"
#include "platform/core/Object.h"

namespace uw {
class Button;
class GameObject;
class Image;
class Minimap;
class Scene;
class Slider;
class Text;
}  // namespace uw

namespace window {

enum class NodeKind : uint8_t { Group, Panel, Image, Text, Button, Slider, Fade, Minimap };

struct UiNode {
    NodeKind kind = NodeKind::Group;
    const uw::GameObject* object = nullptr;
    PixelBox box;   // where it is drawn, pixels from the screen's top left
    PixelBox clip;  // nothing of it shows outside this
    float alpha = 1;
    float scale = 1;  // pixels per canvas unit here (the canvas's and the local scales')
    bool backdrop = false;
    bool covers = false;      // its backdrop box lies over things drawn before it: it hides them
    bool in_button = false;   // a caption or picture of a button
    bool holds_text = false;  // a text lies inside it (its own label, for an image)
    uint32_t button = 0;      // the node of the button it is part of (itself for a button), + 1; 0: none
    uint32_t end = 0;         // the node after its subtree
    const uw::Text* text = nullptr;
    const uw::Image* image = nullptr;
    const uw::Button* button_part = nullptr;
    const uw::Slider* slider = nullptr;
    const uw::Minimap* minimap = nullptr;
    float fade = 0;  // a screen fade's cover
};

class UiLayout {
public:
    // Lays the interface out on a screen of `width` x `height` pixels.
    void layout(const uw::Scene* scene, float width, float height);

    // In drawing order.
    const std::vector<UiNode>& nodes() const { return nodes_; }
    // The button a touch at (x, y) reaches, or none (also when something
    // solid lies over it).
    const UiNode* button_at(float x, float y) const;
    // The node of a button, by its object; none when it is not laid out.
    const UiNode* node_of(const uw::GameObject* o) const;
    // Pixels per canvas unit of the first canvas.
    float canvas_scale() const { return canvas_scale_; }

private:
    struct Walk;
    void walk(const uw::GameObject& o, Walk w);
    void decide_backdrop(UiNode& n, uint32_t me, const Walk& w, bool full_screen);
    bool lies_over_others(uint32_t me) const;
    void seek(const uw::GameObject& o);
    uint64_t shown_at(const uw::GameObject& o);

    std::vector<UiNode> nodes_;
    float width_ = 0, height_ = 0;
    float canvas_scale_ = 1;
    const uw::Scene* scene_ = nullptr;
    uint64_t looks_ = 0;
    // When each object came on show (the look it was first seen active in).
    std::unordered_map<uint64_t, uint64_t> seen_, next_seen_;
};

}  // namespace window

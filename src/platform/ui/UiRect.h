#pragma once
// The rectangle of an interface element, in canvas units (y up): where it
// is tied to its parent's rectangle and how large it is.
//
// Each corner is tied to a point of the parent (its anchors, 0..1 across
// the parent from the bottom left). With both anchors on one point, the
// default being the parent's centre, the rectangle is `size` large and its
// pivot sits `anchored_position` away from that point; with the anchors
// apart it stretches with the parent, `size` then being what it has
// beyond the anchors' span. The pivot (0..1 across the rectangle) is the
// point that sits at the anchored position, and the one the object's
// local scale scales about, its children with it.

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/math/Math.h"

namespace uw {

class GameObject;

// An axis-aligned rectangle in canvas units, y up.
struct UiBox {
    Vec2 min{}, max{};

    static UiBox centred(Vec2 centre, Vec2 size) { return {centre - size * 0.5f, centre + size * 0.5f}; }
    Vec2 centre() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    // Edges count as inside.
    bool holds(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class UiRect : public Component {
    UW_COMPONENT(UiRect)
public:
    Vec2 size{100, 100};
    Vec2 anchored_position{};
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};

    // Where the rectangle lies inside its parent's, before any scale.
    UiBox place_in(const UiBox& parent) const;
    // Its pivot inside its parent's rectangle.
    Vec2 pivot_in(const UiBox& parent) const;
};

// How an element's own coordinates (those its rectangle and its children's
// are placed in) map onto the canvas: canvas = offset + scale * local, per
// axis. The canvas's own frame is the identity.
struct UiFrame {
    Vec2 offset{};
    Vec2 scale{1, 1};
    UiBox rect;  // the element's rectangle, in its own coordinates

    Vec2 to_canvas(Vec2 local) const { return {offset.x + scale.x * local.x, offset.y + scale.y * local.y}; }
    // The rectangle on the canvas (a negative scale mirrors it; the box
    // still runs from its lower left to its upper right).
    UiBox canvas_box() const;
    // The frame of a child of this element: placed by its rectangle, if it
    // has one (else it shares this one's), and scaled about its pivot by
    // its local scale.
    UiFrame child(const UiRect* rect, Vec2 local_scale) const;
};

// An object's frame, walking up to its canvas: the element on the canvas
// as the game itself places it (a canvas keeps its reference size).
UiFrame ui_frame(const GameObject& o);

}  // namespace uw

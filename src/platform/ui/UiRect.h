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

    // How large it is inside a parent `parent_size` large.
    Vec2 extent_in(Vec2 parent_size) const;
    // Where its pivot sits, from the parent's centre.
    Vec2 pivot_from_centre(Vec2 parent_size) const;
    // Where its centre sits from the parent's centre, before any scale.
    Vec2 centre_from_centre(Vec2 parent_size) const;
    // Where the rectangle lies inside its parent's, before any scale.
    UiBox place_in(const UiBox& parent) const;
};

// Where an element lies on the canvas: the centre of its rectangle, its
// rectangle's own size, and the scale it and its children are drawn with
// (the local scales of it and its ancestors). The arithmetic is the
// plainest for the default centred anchors and pivot, a sum of anchored
// positions and a product of scales, so that the game's 2D contacts come
// out the same to the bit whatever the rules can also do.
struct UiFrame {
    Vec2 centre{};
    Vec2 size{};  // of its own rectangle, unscaled
    Vec2 scale{1, 1};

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

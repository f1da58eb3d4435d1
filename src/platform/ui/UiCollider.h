#pragma once
// A 2D collider on an interface element: the area its rectangle covers on
// the canvas. A trigger area hears of every other area that comes to
// overlap it and of every one that stops overlapping it, as either moves,
// grows or shrinks; the areas are compared once a frame (UiTriggers).
//
// Both sides of a contact are told, through the components on their
// objects that are UiTriggerListeners. Two plain colliders never touch:
// at least one side must be a trigger.

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/math/Math.h"

namespace uw {

class UiCollider;

// Mixed into a component that wants to hear of areas entering and leaving
// the area on its own object.
class UiTriggerListener {
public:
    virtual ~UiTriggerListener() = default;
    virtual void on_area_enter(UiCollider& /*other*/) {}
    virtual void on_area_exit(UiCollider& /*other*/) {}
};

// An axis-aligned rectangle in canvas units.
struct CanvasRect {
    Vec2 center{};
    Vec2 half_size{};
    // Rectangles that only share an edge do not overlap.
    bool overlaps(const CanvasRect& o) const;
};

class UiCollider : public Component {
    UW_COMPONENT(UiCollider)
public:
    bool is_trigger = false;

    // Where the element's rectangle lies on the canvas: each rectangle is
    // placed by its anchors and pivot inside its parent's, and the local
    // scales of the object and its ancestors scale it. An object without a
    // rectangle covers nothing.
    CanvasRect canvas_rect() const;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace uw

#pragma once
// A strip of interface elements scrolled sideways inside a viewport, the
// way a carousel of buttons scrolls: the content rectangle's anchored x
// moves between two limits, at once (a drag of the finger) or gliding at a
// steady speed toward a target (a step to the next or previous element).
// It glides in real time, so a paused game still scrolls its menus.

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/ui/UiRect.h"

namespace uw {

class HorizontalScroll : public Component {
    UW_COMPONENT(HorizontalScroll)
public:
    Ref<UiRect> content;
    // Limits of the content's anchored x.
    float min_offset = 0;
    float max_offset = 0;
    // Spacing of the elements: Next and Previous glide by it.
    float step = 100;
    // Canvas units per second while gliding.
    float speed = 1000;

    // Moves the content by `dx` at once, within the limits; stops a glide.
    void Drag(float dx);
    // Glides the content to `x`, within the limits.
    void ScrollTo(float x);
    // Brings the next element (to the right) or the previous one into the
    // place of the current one.
    void Next();
    void Previous();

    float offset() const;
    bool gliding() const { return gliding_; }

    void on_frame() override;

private:
    float clamp(float x) const;
    float target_ = 0;
    bool gliding_ = false;
};

}  // namespace uw

/*
 * Moves a content rectangle sideways, either at once or over several frames. ScrollTo, and Next
 * and Previous through it, only store a clamped target and raise the gliding flag; on_frame then
 * does the moving. Drag writes the position directly and drops the flag, so the next frame does
 * not pull the content back to an old target.
 */
#include "platform/ui/HorizontalScroll.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace uw {

float HorizontalScroll::clamp(float x) const {
    // The limits may be set in either order; std::clamp needs the lower one first.
    const float lo = std::min(min_offset, max_offset);
    const float hi = std::max(min_offset, max_offset);
    return std::clamp(x, lo, hi);
}

float HorizontalScroll::offset() const { return content ? content->anchored_position.x : 0.0f; }

void HorizontalScroll::Drag(float dx) {
    gliding_ = false;
    content->anchored_position.x = clamp(content->anchored_position.x + dx);
}

void HorizontalScroll::ScrollTo(float x) {
    target_ = clamp(x);
    gliding_ = true;
}

// A step goes from where a running glide is heading, so two quick taps move
// two elements.
void HorizontalScroll::Next() { ScrollTo((gliding_ ? target_ : offset()) - step); }
// Moving the content right uncovers what lies to the left, hence the plus sign here and the minus
// in Next. With limits -300..0 and step 100, two quick Next calls from 0 set the target to -100,
// then -200.
void HorizontalScroll::Previous() { ScrollTo((gliding_ ? target_ : offset()) + step); }

void HorizontalScroll::on_frame() {
    // Without content a glide stays pending and starts once content is set.
    if (!gliding_ || !content) return;
    float& x = content->anchored_position.x;
    const float move = speed * Engine::current().unscaled_delta_time();
    // The last step lands exactly on the target instead of swinging around it: at speed 1000 and a
    // 0.016 s frame a move is 16 units, so a remaining 10 is closed at once.
    if (std::fabs(target_ - x) <= move) {
        x = target_;
        gliding_ = false;
    } else {
        x += target_ > x ? move : -move;
    }
}

UW_DESCRIBE(HorizontalScroll, Component) {
    d.field("content", &HorizontalScroll::content)
        .field("minOffset", &HorizontalScroll::min_offset)
        .field("maxOffset", &HorizontalScroll::max_offset)
        .field("step", &HorizontalScroll::step)
        .field("speed", &HorizontalScroll::speed)
        .op("Drag", &HorizontalScroll::Drag)
        .op("ScrollTo", &HorizontalScroll::ScrollTo)
        .op("Next", &HorizontalScroll::Next)
        .op("Previous", &HorizontalScroll::Previous);
}

}  // namespace uw

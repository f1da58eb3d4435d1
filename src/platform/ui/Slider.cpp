/*
 * Keeps a slider's value inside its range, whichever of the two changes. Reflected writes go
 * through the same setters as code does, so they are bounded too. A value meant for a wider range
 * has to be set after that range, or it is cut to the old one.
 */
#include "platform/ui/Slider.h"

#include <cmath>
#include <utility>

#include "platform/math/Math.h"

namespace uw {

void Slider::set_value(float v) { value_ = std::isnan(v) ? min_ : clamp(v, min_, max_); }

void Slider::set_range(float lo, float hi) {
    // set_range(5, 2) gives 2..5.
    if (lo > hi) std::swap(lo, hi);
    min_ = lo;
    max_ = hi;
    // Clamps the old value again: 0.5 becomes 2 when the range changes to 2..5.
    set_value(value_);
}

// A range of zero width reads as 0, which avoids dividing by zero.
float Slider::normalized_value() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

UW_DESCRIBE(Slider, Component) {
    d.field("interactable", &Slider::interactable)
        .property<float>(
            "value", [](Slider& s) { return s.value(); }, [](Slider& s, float v) { s.set_value(v); })
        .property<float>(
            "minValue", [](Slider& s) { return s.min_value(); },
            [](Slider& s, float v) { s.set_range(v, s.max_value()); })
        .property<float>(
            "maxValue", [](Slider& s) { return s.max_value(); },
            [](Slider& s, float v) { s.set_range(s.min_value(), v); })
        .display("value");
}

}  // namespace uw

/*
 * Keeps an image's fill amount in range and exposes it under the name "fill".
 */
#include "platform/ui/Image.h"

#include <cmath>

#include "platform/math/Math.h"

namespace uw {

// NaN is replaced by 0 before the clamp, whose comparisons could not order it.
void Image::set_fill_amount(float f) { fill_ = std::isnan(f) ? 0.0f : clamp01(f); }

UW_DESCRIBE(Image, Component) {
    d.field("sprite", &Image::sprite)
        .property<float>(
            "fill", [](Image& i) { return i.fill_amount(); }, [](Image& i, float f) { i.set_fill_amount(f); })
        .display("fill");
}

}  // namespace uw

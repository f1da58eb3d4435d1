#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace uw {

float Canvas::scale_factor(Vec2 screen) const {
    if (!(screen.x > 0 && screen.y > 0 && size.x > 0 && size.y > 0)) return 1;
    const float match =
        std::clamp(std::isfinite(match_width_or_height) ? match_width_or_height : 0.5f, 0.0f, 1.0f);
    const float by_width = std::log2(screen.x / size.x), by_height = std::log2(screen.y / size.y);
    return std::exp2(by_width + (by_height - by_width) * match);
}

UiBox Canvas::screen_box(Vec2 screen) const {
    const float k = scale_factor(screen);
    if (!(screen.x > 0 && screen.y > 0)) return UiBox::centred({}, size);
    return UiBox::centred({}, screen * (1.0f / k));
}

UW_DESCRIBE(Canvas, UiRect) { d.field("matchWidthOrHeight", &Canvas::match_width_or_height); }

}  // namespace uw

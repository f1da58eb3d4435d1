#include "platform/ui/UiRect.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace uw {

namespace {
Vec2 across(const UiBox& box, Vec2 t) {
    return {box.min.x + (box.max.x - box.min.x) * t.x, box.min.y + (box.max.y - box.min.y) * t.y};
}
}  // namespace

Vec2 UiRect::pivot_in(const UiBox& parent) const {
    const Vec2 lo = across(parent, anchor_min), hi = across(parent, anchor_max);
    return across({lo, hi}, pivot) + anchored_position;
}

UiBox UiRect::place_in(const UiBox& parent) const {
    const Vec2 lo = across(parent, anchor_min), hi = across(parent, anchor_max);
    const Vec2 extent = hi - lo + size;
    const Vec2 at = pivot_in(parent);
    const Vec2 min{at.x - extent.x * pivot.x, at.y - extent.y * pivot.y};
    return {min, min + extent};
}

UiBox UiFrame::canvas_box() const {
    const Vec2 a = to_canvas(rect.min), b = to_canvas(rect.max);
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

UiFrame UiFrame::child(const UiRect* r, Vec2 local_scale) const {
    UiFrame out = *this;
    if (!r) return out;
    out.rect = r->place_in(rect);
    // Scaled about the pivot: p -> pivot + s * (p - pivot), then this frame.
    const Vec2 p = r->pivot_in(rect);
    const Vec2 s{scale.x * local_scale.x, scale.y * local_scale.y};
    out.offset = {offset.x + scale.x * p.x - s.x * p.x, offset.y + scale.y * p.y - s.y * p.y};
    out.scale = s;
    return out;
}

UiFrame ui_frame(const GameObject& o) {
    if (const Canvas* c = o.get_component<Canvas>()) {
        UiFrame f;
        f.rect = UiBox::centred({}, c->size);
        return f;
    }
    const UiFrame up = o.parent() ? ui_frame(*o.parent()) : UiFrame{};
    const Vec3 s = o.transform().local_scale();
    return up.child(o.get_component<UiRect>(), {s.x, s.y});
}

UW_DESCRIBE(UiRect, Component) {
    d.field("size", &UiRect::size)
        .field("anchoredPosition", &UiRect::anchored_position)
        .field("anchorMin", &UiRect::anchor_min)
        .field("anchorMax", &UiRect::anchor_max)
        .field("pivot", &UiRect::pivot);
}

}  // namespace uw

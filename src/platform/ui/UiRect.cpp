#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace uw {

namespace {
Vec2 times(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
// Where `t` (0..1, 0.5 the middle) lies from the middle of a span of `size`.
Vec2 from_middle(Vec2 t, Vec2 size) { return times(t - Vec2{0.5f, 0.5f}, size); }
}  // namespace

Vec2 UiRect::extent_in(Vec2 parent_size) const { return times(anchor_max - anchor_min, parent_size) + size; }

Vec2 UiRect::pivot_from_centre(Vec2 parent_size) const {
    // The anchors' point for the pivot, then the anchored position from it.
    const Vec2 at{anchor_min.x + (anchor_max.x - anchor_min.x) * pivot.x,
                  anchor_min.y + (anchor_max.y - anchor_min.y) * pivot.y};
    return from_middle(at, parent_size) + anchored_position;
}

Vec2 UiRect::centre_from_centre(Vec2 parent_size) const {
    return pivot_from_centre(parent_size) - from_middle(pivot, extent_in(parent_size));
}

UiBox UiRect::place_in(const UiBox& parent) const {
    const Vec2 ps = parent.size();
    return UiBox::centred(parent.centre() + centre_from_centre(ps), extent_in(ps));
}

UiBox UiFrame::canvas_box() const {
    const Vec2 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f};
    return {centre - half, centre + half};
}

UiFrame UiFrame::child(const UiRect* r, Vec2 local_scale) const {
    UiFrame out = *this;
    out.scale = times(scale, local_scale);
    if (!r) return out;
    out.size = r->extent_in(size);
    // The pivot moves with this frame's scale; the centre sits off the
    // pivot by the child's own scale too.
    const Vec2 off = r->pivot_from_centre(size) - times(local_scale, from_middle(r->pivot, out.size));
    out.centre = centre + times(scale, off);
    return out;
}

UiFrame ui_frame(const GameObject& o) {
    const Vec3 s = o.transform().local_scale();
    if (const Canvas* c = o.get_component<Canvas>()) {
        UiFrame f;
        f.size = c->size;
        f.scale = {s.x, s.y};
        return f;
    }
    const UiFrame up = o.parent() ? ui_frame(*o.parent()) : UiFrame{};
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

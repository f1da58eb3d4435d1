/*
 * Works out where an interface element lies on the canvas and registers its collider with
 * UiTriggers while it is enabled. UiTriggers calls canvas_rect() and overlaps() during its checks,
 * so positions are computed afresh from the object tree and nothing is cached here.
 */
#include "platform/ui/UiCollider.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTriggers.h"

namespace uw {

bool CanvasRect::overlaps(const CanvasRect& o) const {
    return std::fabs(center.x - o.center.x) < half_size.x + o.half_size.x &&
           std::fabs(center.y - o.center.y) < half_size.y + o.half_size.y;
}

namespace {
// The canvas position of an object's anchor point and the scale its
// contents are drawn with.
void placement(const GameObject& o, Vec2& position, Vec2& scale) {
    Vec2 parent_position{};
    Vec2 parent_scale{1, 1};
    // The recursion reaches the root first, so the parent's position and scale are complete before
    // this object's are added.
    if (const GameObject* p = o.parent()) placement(*p, parent_position, parent_scale);
    const UiRect* rect = o.get_component<UiRect>();
    const Vec2 anchored = rect ? rect->anchored_position : Vec2{};
    const Vec3 s = o.transform().local_scale();
    // An object's own scale does not move its anchor point, only its contents: under a parent at x
    // 100 with scale 2, an anchored x of 10 lands at 120.
    position = {parent_position.x + parent_scale.x * anchored.x,
                parent_position.y + parent_scale.y * anchored.y};
    scale = {parent_scale.x * s.x, parent_scale.y * s.y};
}
}  // namespace

CanvasRect UiCollider::canvas_rect() const {
    const UiRect* rect = game_object().get_component<UiRect>();
    if (!rect) return {};
    Vec2 position, scale;
    placement(game_object(), position, scale);
    // A mirrored element has a negative scale; fabs keeps its half size positive, as overlaps()
    // needs. Width 100 at scale -2 gives a half width of 100.
    return {position, {std::fabs(rect->size.x * scale.x) * 0.5f, std::fabs(rect->size.y * scale.y) * 0.5f}};
}

void UiCollider::on_enable() { Engine::current().service<UiTriggers>().add(*this); }

void UiCollider::on_disable() {
    // The lookup may give null, and then there is no list to leave.
    if (auto* t = Engine::current().find_service<UiTriggers>()) t->remove(*this);
}

UW_DESCRIBE(UiCollider, Component) { d.field("isTrigger", &UiCollider::is_trigger); }

}  // namespace uw

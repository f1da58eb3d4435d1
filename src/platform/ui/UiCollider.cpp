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

CanvasRect UiCollider::canvas_rect() const {
    if (!game_object().get_component<UiRect>()) return {};
    const UiBox box = ui_frame(game_object()).canvas_box();
    return {box.centre(), box.size() * 0.5f};
}

void UiCollider::on_enable() { Engine::current().service<UiTriggers>().add(*this); }

void UiCollider::on_disable() {
    // The lookup may give null, and then there is no list to leave.
    if (auto* t = Engine::current().find_service<UiTriggers>()) t->remove(*this);
}

UW_DESCRIBE(UiCollider, Component) { d.field("isTrigger", &UiCollider::is_trigger); }

}  // namespace uw

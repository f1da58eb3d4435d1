/*
 * Combines the groups on an object and its ancestors into one answer: a single non-interactable
 * group blocks clicks, while opacities multiply. Both walks skip disabled groups.
 */
#include "platform/ui/ControlGroup.h"

#include <cmath>

#include "platform/math/Math.h"

namespace uw {

// NaN fails every ordered comparison, so it is caught before the clamp and becomes 0.
void ControlGroup::set_alpha(float a) { alpha_ = std::isnan(a) ? 0.0f : clamp01(a); }

bool ControlGroup::allows_interaction(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        for (ControlGroup* g : p->get_components<ControlGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

float ControlGroup::effective_alpha(const GameObject& o) {
    float a = 1;
    // A group at 0.5 below another at 0.5 gives 0.25; with no group the result stays 1.
    for (const GameObject* p = &o; p; p = p->parent())
        for (ControlGroup* g : p->get_components<ControlGroup>())
            if (g->enabled()) a *= g->alpha();
    return a;
}

UW_DESCRIBE(ControlGroup, Component) {
    d.property<float>(
         "alpha", [](ControlGroup& g) { return g.alpha(); }, [](ControlGroup& g, float a) { g.set_alpha(a); })
        .field("interactable", &ControlGroup::interactable);
}

}  // namespace uw

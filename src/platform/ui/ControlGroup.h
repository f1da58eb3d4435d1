#pragma once
// Groups the controls below an object: their opacity, and whether any of
// them takes a click. A group that is not interactable blocks the buttons
// of its whole subtree, however they are set themselves.

#include "platform/core/Component.h"
#include "platform/core/Describe.h"

namespace uw {

class ControlGroup : public Component {
    UW_COMPONENT(ControlGroup)
public:
    bool interactable = true;

    float alpha() const { return alpha_; }
    void set_alpha(float a);  // kept within 0..1

    // Whether the groups on `o` and its ancestors let clicks through.
    static bool allows_interaction(const GameObject& o);
    // The opacity `o` is drawn with: the product of its groups' opacities.
    static float effective_alpha(const GameObject& o);

private:
    float alpha_ = 1;
};

}  // namespace uw

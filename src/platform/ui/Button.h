#pragma once
// A button of the interface. A click runs the operations bound to it, in
// the order the scene author bound them (see OperationBinding for what a
// binding names and how it finds its target).

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/core/Value.h"
#include "platform/reflect/Binding.h"

namespace uw {

using ButtonBinding = OperationBinding;

class Button : public Component {
    UW_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<ButtonBinding> on_click;

    Button& bind(GameObject& target, std::string component, std::string operation);
    Button& bind(GameObject& target, std::string component, std::string operation, Value argument);

    // Active and enabled, interactable itself and not blocked by a control
    // group above it.
    bool can_click() const;
    // Why a click would be refused; empty when it would not.
    std::string refusal() const;
    // Runs the bindings. A refused click runs nothing and says why; a
    // binding that cannot run is logged as an error and the others still
    // run. Returns the refusal, or empty. A click between frames is a touch
    // from outside, which the engine's feed listener hears.
    std::string click();
};

}  // namespace uw

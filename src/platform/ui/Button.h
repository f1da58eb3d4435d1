#pragma once
// A button of the interface. A click runs the operations bound to it, in
// the order the scene author bound them: each names a target object, the
// type of the component on it, the operation and an optional argument, the
// way a button is wired in an editor. An empty type calls the first component
// of the object that has the operation; the type "GameObject" reaches
// the object itself ("SetActive" with true or false).

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Value.h"
#include "platform/reflect/Describe.h"

namespace uw {

struct ButtonBinding {
    UW_RECORD(ButtonBinding)
    Ref<GameObject> target;
    std::string component;  // type name; empty: the first that has the operation
    std::string operation;
    Value argument;
    bool has_argument = false;
};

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
    // run. Returns the refusal, or empty.
    std::string click();
};

}  // namespace uw

#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/ui/ControlGroup.h"

namespace uw {

Button& Button::bind(GameObject& target, std::string component, std::string operation) {
    on_click.push_back(OperationBinding::of(target, std::move(component), std::move(operation)));
    return *this;
}

Button& Button::bind(GameObject& target, std::string component, std::string operation, Value argument) {
    on_click.push_back(
        OperationBinding::of(target, std::move(component), std::move(operation), std::move(argument)));
    return *this;
}

bool Button::can_click() const { return refusal().empty(); }

// The first check that fails gives the reason, so a button that is both inactive and disabled
// reports that it is inactive.
std::string Button::refusal() const {
    if (!game_object().active_in_hierarchy()) return "the button is inactive";
    if (!enabled()) return "the button is disabled";
    if (!interactable) return "the button is not interactable";
    // The walk starts at the button's own object, so a group placed there blocks it as well.
    if (!ControlGroup::allows_interaction(game_object()))
        return "a control group above the button is not interactable";
    return {};
}

std::string Button::click() {
    if (std::string why = refusal(); !why.empty()) return why;
    Engine& e = Engine::current();
    // A touch from outside is heard as one; what its bindings then do to
    // the input (a virtual button pressed) is the game's.
    e.feed({FedInput::Kind::Click, {}, 0, &game_object()});
    const Engine::FeedHandling handling(e);
    // A binding may rewire or destroy the button: its path is taken first.
    run_bindings(e, on_click, "Button " + game_object().path());
    return {};
}

UW_DESCRIBE(Button, Component) {
    d.field("interactable", &Button::interactable).field("onClick", &Button::on_click);
}

}  // namespace uw

#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/ControlGroup.h"

namespace uw {

Button& Button::bind(GameObject& target, std::string component, std::string operation) {
    on_click.push_back({Ref<GameObject>(target), std::move(component), std::move(operation), Value(), false});
    return *this;
}

Button& Button::bind(GameObject& target, std::string component, std::string operation, Value argument) {
    on_click.push_back(
        {Ref<GameObject>(target), std::move(component), std::move(operation), std::move(argument), true});
    return *this;
}

bool Button::can_click() const { return refusal().empty(); }

std::string Button::refusal() const {
    if (!game_object().active_in_hierarchy()) return "the button is inactive";
    if (!enabled()) return "the button is disabled";
    if (!interactable) return "the button is not interactable";
    if (!ControlGroup::allows_interaction(game_object()))
        return "a control group above the button is not interactable";
    return {};
}

namespace {

// By the name of its type or of a base type, so a binding made by name
// finds the component whether or not its type has been looked up before.
Component* find_component(const GameObject& go, std::string_view type_name) {
    for (const auto& c : go.components())
        for (const TypeInfo* t = &c->type(); t; t = t->base)
            if (t->name == type_name) return c.get();
    return nullptr;
}

std::string run_binding(Engine& engine, const ButtonBinding& b) {
    GameObject* go = b.target.get();
    if (!go) return "missing reference to a GameObject";
    if (b.component == "GameObject") {
        // The object's own switch, which scene authors wire to show and
        // hide panels.
        if (b.operation != "SetActive") return "no operation \"" + b.operation + "\" on GameObject";
        if (!b.has_argument || b.argument.kind() != ValueKind::Bool) return "SetActive needs a bool argument";
        go->set_active(b.argument.as_bool());
        return {};
    }
    Object* target = go;
    if (!b.component.empty()) {
        target = find_component(*go, b.component);
        if (!target) return "no " + b.component + " on \"" + go->path() + "\"";
    }
    return engine.call_operation(*target, b.operation, b.argument, nullptr, b.has_argument);
}

}  // namespace

std::string Button::click() {
    if (std::string why = refusal(); !why.empty()) return why;
    Engine& engine = Engine::current();
    // A binding may rewire or destroy the button; run what was bound at the
    // moment of the click.
    const std::vector<ButtonBinding> bindings = on_click;
    const std::string me = game_object().path();
    for (size_t i = 0; i < bindings.size(); ++i) {
        const ButtonBinding& b = bindings[i];
        std::string err = run_binding(engine, b);
        if (!err.empty())
            engine.log().error("Button " + me + ": " + b.component + (b.component.empty() ? "" : ".") +
                               b.operation + ": " + err);
    }
    return {};
}

UW_DESCRIBE(ButtonBinding, NoBase) {
    d.field("target", &ButtonBinding::target)
        .field("component", &ButtonBinding::component)
        .field("operation", &ButtonBinding::operation)
        .property<std::string>("argument", [](ButtonBinding& b) {
            return b.has_argument ? b.argument.to_text() : std::string();
        });
}

UW_DESCRIBE(Button, Component) {
    d.field("interactable", &Button::interactable).field("onClick", &Button::on_click);
}

}  // namespace uw

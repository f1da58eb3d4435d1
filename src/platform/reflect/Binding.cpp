#include "platform/reflect/Binding.h"

#include "platform/core/Engine.h"
#include "platform/core/TypeInfo.h"

namespace uw {

OperationBinding OperationBinding::of(GameObject& target, std::string component, std::string operation) {
    return {Ref<GameObject>(target), std::move(component), std::move(operation), Value(), false};
}

OperationBinding OperationBinding::of(GameObject& target, std::string component, std::string operation,
                                      Value argument) {
    return {Ref<GameObject>(target), std::move(component), std::move(operation), std::move(argument), true};
}

std::string OperationBinding::label() const {
    return component.empty() ? operation : component + "." + operation;
}

std::string OperationBinding::run(Engine& engine) const {
    GameObject* go = target.get();
    if (!go) return "missing reference to a GameObject";
    if (component == "GameObject") {
        // The object's own switch, which scene authors wire to show and
        // hide panels.
        if (operation != "SetActive") return "no operation \"" + operation + "\" on GameObject";
        if (!has_argument || argument.kind() != ValueKind::Bool) return "SetActive needs a bool argument";
        go->set_active(argument.as_bool());
        return {};
    }
    Object* to = go;
    if (!component.empty()) {
        to = component_named(*go, component);
        if (!to) return "no " + component + " on \"" + go->path() + "\"";
    }
    return engine.call_operation(*to, operation, argument, nullptr, has_argument);
}

void run_bindings(Engine& engine, const std::vector<OperationBinding>& bindings, std::string_view who) {
    // The list may change or go while it runs: run what it held.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::vector<OperationBinding> held = bindings;
    const std::string me(who);
    for (const OperationBinding& b : held)
        if (std::string err = b.run(engine); !err.empty())
            engine.log().error(me + ": " + b.label() + ": " + err);
}

UW_DESCRIBE(OperationBinding, NoBase) {
    d.field("target", &OperationBinding::target)
        .field("component", &OperationBinding::component)
        .field("operation", &OperationBinding::operation)
        .property<std::string>("argument", [](OperationBinding& b) {
            return b.has_argument ? b.argument.to_text() : std::string();
        });
}

}  // namespace uw

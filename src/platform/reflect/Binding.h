#pragma once
// A call wired in scene data, the way an editor wires a button's click or a
// zone's enter: a target object, the type of the component on it, the
// operation and an optional argument. An empty type calls the first
// component of the object that has the operation; the type "GameObject"
// reaches the object itself ("SetActive" with true or false).
//
// Whatever wires calls this way (a button, a trigger zone) runs them with
// run_bindings, so they all find their targets and report a miswiring alike.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/Value.h"

namespace uw {

class Engine;

struct OperationBinding {
    UW_RECORD(OperationBinding)
    Ref<GameObject> target;
    std::string component;  // type name; empty: the first that has the operation
    std::string operation;
    Value argument;
    bool has_argument = false;

    // A plain record, so it may also be written out in braces.
    static OperationBinding of(GameObject& target, std::string component, std::string operation);
    static OperationBinding of(GameObject& target, std::string component, std::string operation,
                               Value argument);

    // "Type.operation", or the operation alone when the type is left empty.
    std::string label() const;
    // Runs the call; an empty text, or what kept it from running. What the
    // operation throws is the engine's guarded runner's to log.
    std::string run(Engine& engine) const;
};

// Runs `bindings` in order, as they stand when called: a binding may rewire
// or destroy whoever holds the list. One that cannot run is logged as an
// error ("<who>: <Type.operation>: <what was wrong>") and the rest still run.
void run_bindings(Engine& engine, const std::vector<OperationBinding>& bindings, std::string_view who);

}  // namespace uw

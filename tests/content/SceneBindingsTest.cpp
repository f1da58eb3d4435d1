// Every button and every wired zone of every scene of the game is wired to
// something that exists: a typo in a type or an operation name would
// otherwise show only when a player clicks the button or walks in.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/Content.h"
#include "platform/core/TypeInfo.h"
#include "platform/physics/TriggerBindings.h"
#include "platform/ui/Button.h"
#include "profile/SceneIndex.h"
#include "support/GameFixture.h"

namespace {

using uw::ButtonBinding;
using uw::ValueKind;

// Whether an argument of this kind reaches an operation taking `param`
// the way a click passes it.
bool fits(ValueKind param, const ButtonBinding& b) {
    if (param == ValueKind::None) return !b.has_argument;
    if (!b.has_argument) return false;
    if (param == ValueKind::Float) return b.argument.is_number();
    return b.argument.kind() == param;
}

// What would go wrong when the binding runs; empty when nothing would.
std::string fault(const ButtonBinding& b) {
    const uw::GameObject* target = b.target.get();
    if (!target) return "no target object";
    if (b.component == "GameObject") {
        if (b.operation != "SetActive") return "GameObject has no operation " + b.operation;
        return fits(ValueKind::Bool, b) ? "" : "SetActive needs a bool";
    }
    if (b.component.empty()) {
        for (const auto& c : target->components())
            if (const uw::OperationInfo* op = c->type().find_operation(b.operation))
                return fits(op->param, b) ? "" : "wrong argument for " + b.operation;
        return "no component on " + target->path() + " has " + b.operation;
    }
    // By the name of its type or of a base type, as a click finds it.
    const uw::TypeInfo* type = nullptr;
    for (const auto& c : target->components())
        for (const uw::TypeInfo* t = &c->type(); t && !type; t = t->base)
            if (t->name == b.component) type = t;
    if (!type) return "no " + b.component + " on " + target->path();
    const uw::OperationInfo* op = type->find_operation(b.operation);
    if (!op) return b.component + " has no operation " + b.operation;
    return fits(op->param, b) ? "" : b.component + "." + b.operation + " takes a " + op->param_type;
}

class SceneBindings : public uw::testing::GameTest {
protected:
    SceneBindings() { register_content(engine); }
};

TEST_F(SceneBindings, EveryButtonOfEverySceneNamesAComponentAndOperationThatExist) {
    for (int index : scene_index::kGame) {
        ASSERT_TRUE(engine.scenes().has(index)) << index;
        const std::unique_ptr<uw::Scene> scene = engine.scenes().build(index);
        const std::vector<uw::Button*> buttons = scene->find_all<uw::Button>(true);
        EXPECT_FALSE(buttons.empty()) << scene->name();
        for (const uw::Button* button : buttons) {
            EXPECT_FALSE(button->on_click.empty()) << scene->name() << ": " << button->game_object().path();
            for (const ButtonBinding& b : button->on_click)
                EXPECT_EQ(fault(b), "") << scene->name() << ": " << button->game_object().path() << " -> "
                                        << b.component << "." << b.operation;
        }
    }
}

TEST_F(SceneBindings, EveryWiredZoneOfEverySceneNamesAComponentAndOperationThatExist) {
    for (int index : scene_index::kGame) {
        const std::unique_ptr<uw::Scene> scene = engine.scenes().build(index);
        for (const uw::TriggerBindings* zone : scene->find_all<uw::TriggerBindings>(true))
            for (const auto* list : {&zone->on_enter, &zone->on_exit})
                for (const ButtonBinding& b : *list)
                    EXPECT_EQ(fault(b), "") << scene->name() << ": " << zone->game_object().path() << " -> "
                                            << b.component << "." << b.operation;
    }
}

// The check itself: each way a scene author can miswire a button is found.
TEST_F(SceneBindings, EachKindOfMiswiringIsFound) {
    uw::GameObject& target = object("Menu");
    target.add_component<uw::Button>();
    uw::GameObject& gone = object("Gone");
    uw::Button& b = object("Button").add_component<uw::Button>();
    const struct {
        const char* component;
        const char* operation;
        std::optional<uw::Value> argument;
        bool to_gone;
        const char* fault;
    } cases[] = {
        {"Button", "click", std::nullopt, false, "Button has no operation click"},
        {"Buton", "Tap", std::nullopt, false, "no Buton on Menu"},
        {"Text", "Tap", std::nullopt, false, "no Text on Menu"},
        {"GameObject", "SetActive", uw::Value(int32_t{1}), false, "SetActive needs a bool"},
        {"GameObject", "Destroy", uw::Value(true), false, "GameObject has no operation Destroy"},
        {"", "Nothing", std::nullopt, false, "no component on Menu has Nothing"},
        {"GameObject", "SetActive", uw::Value(true), true, "no target object"},
        {"GameObject", "SetActive", uw::Value(false), false, ""},
    };
    for (const auto& c : cases) {
        b.on_click.clear();
        uw::GameObject& to = c.to_gone ? gone : target;
        if (c.argument)
            b.bind(to, c.component, c.operation, *c.argument);
        else
            b.bind(to, c.component, c.operation);
        if (c.to_gone) engine.destroy_now(gone);
        EXPECT_EQ(fault(b.on_click[0]), c.fault) << c.component << "." << c.operation;
    }
}

}  // namespace

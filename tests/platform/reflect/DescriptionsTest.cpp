#include <gtest/gtest.h>

#include "platform/reflect/Path.h"
#include "support/EngineFixture.h"
#include "support/Probe.h"

using namespace uw;
using namespace uw::testing;

namespace {

struct Entry {
    UW_RECORD(Entry)
    int32_t Objective = 0;
    std::string Instruction;
    Ref<GameObject> Level_Object;
};
UW_DESCRIBE(Entry, NoBase) {
    d.field("Objective", &Entry::Objective)
        .field("Instruction", &Entry::Instruction)
        .field("Level_Object", &Entry::Level_Object);
}

class Holder : public Component {
    UW_COMPONENT(Holder)
public:
    std::vector<Entry> Levels;
    Ref<Probe> probe;
    // One variable for the whole process, so a test that writes it must put 0 back: the path test
    // expects to read 0.
    static int32_t shared;
};
int32_t Holder::shared = 0;
UW_DESCRIBE(Holder, Component) {
    d.field("Levels", &Holder::Levels).field("probe", &Holder::probe).static_field("shared", &Holder::shared);
}

class Descriptions : public EngineTest {
protected:
    Holder* holder = nullptr;
    Probe* probe = nullptr;
    GameObject* content = nullptr;
    void SetUp() override {
        run([&](Scene& s) {
            auto& root = s.create_object("Root");
            holder = &root.add_component<Holder>();
            probe = &s.create_object("Panel", &root).add_component<Probe>();
            content = &s.create_object("Content");
            // Content starts inactive, so reading `.active` gives false and writing true later has
            // a visible effect.
            content->set_active(false);
            // Index 1 gets a number and an object; index 0 keeps its defaults, which gives the
            // tests a zero and an empty reference.
            holder->Levels.resize(2);
            holder->Levels[1].Objective = 3;
            holder->Levels[1].Level_Object = content;
            holder->probe = probe;
        });
        engine.step();
    }
    // For paths expected to resolve. gtest's ASSERT cannot be used in a function that returns a
    // value, so after a failure the caller still gets a Place.
    Place at(std::string_view path) {
        Place p;
        EXPECT_EQ(resolve_path(holder, holder->type(), path, p), "") << path;
        return p;
    }
    std::string error_of(std::string_view path) {
        Place p;
        return resolve_path(holder, holder->type(), path, p);
    }
};

TEST_F(Descriptions, PathsReachNestedFieldsAndEngineSubFields) {
    EXPECT_EQ(at(".Levels[1].Objective").get().as_int(), 3);
    EXPECT_EQ(at(".Levels[1].Level_Object").get().to_text(), "Content");
    EXPECT_FALSE(at(".Levels[1].Level_Object.active").get().as_bool());
    EXPECT_EQ(at(".probe.speed").get().as_float(), 1.5f);
    EXPECT_EQ(at(".probe.name").get().as_text(), "Panel") << "a component's object sub-fields";
    EXPECT_EQ(at(".probe.gameObject.path").get().as_text(), "Root/Panel");
    EXPECT_EQ(at(".shared").get().as_int(), 0);

    // `set` answers with an error text, and the effect is then checked on the C++ object, not
    // through the path again.
    EXPECT_EQ(at(".Levels[0].Objective").set(Value(7)), "");
    EXPECT_EQ(holder->Levels[0].Objective, 7);
    EXPECT_EQ(at(".Levels[1].Level_Object.active").set(Value(true)), "");
    EXPECT_TRUE(content->active_in_hierarchy());
    EXPECT_EQ(at(".probe.speed").set(Value(2)), "") << "an int is a float too";
    EXPECT_EQ(probe->speed, 2.0f);
    EXPECT_EQ(at(".probe.target").set(Value(content)), "");
    EXPECT_EQ(probe->target.get(), content);
    // An empty Value clears the reference.
    EXPECT_EQ(at(".probe.target").set(Value()), "");
    EXPECT_FALSE(probe->target);
}

TEST_F(Descriptions, BadPathsAndValuesSayWhatIsWrong) {
    EXPECT_EQ(error_of(".Nope"), "no field 'Nope' on Holder");
    EXPECT_EQ(error_of(".Levels[5].Objective"), "Holder.Levels[5] is out of range (2 elements)");
    EXPECT_EQ(error_of(".Levels[0].Level_Object.name"), "Holder.Levels[0].Level_Object is none");
    EXPECT_EQ(error_of(".Levels[x]"), "bad index 'x'");
    EXPECT_EQ(error_of(".Levels[0].Objective.x"), "Holder.Levels[0].Objective is a int and has no field 'x'");
    // The paths resolve in these three lines; it is `set` that refuses the value.
    EXPECT_EQ(at(".Levels[0].Objective").set(Value("three")), "expected a int, got text three");
    // Conversion goes one way: `speed` took an int above, but the int `count` takes no float.
    EXPECT_EQ(at(".probe.count").set(Value(1.5f)), "expected a int, got float 1.5");
    EXPECT_EQ(at(".probe.name").set(Value(3)), "expected a text, got int 3");
}

TEST_F(Descriptions, OperationsByNameWithTypedArguments) {
    Value result;
    EXPECT_EQ(engine.call_operation(*probe, "Bump", {}, nullptr, false), "");
    EXPECT_EQ(engine.call_operation(*probe, "Add", Value(4)), "");
    EXPECT_EQ(probe->count, 5);
    EXPECT_EQ(engine.call_operation(*probe, "Say", Value("hello there")), "");
    EXPECT_EQ(probe->last_text, "hello there");
    EXPECT_EQ(engine.call_operation(*probe, "Aim", Value(content)), "");
    EXPECT_EQ(probe->target.get(), content);
    EXPECT_EQ(engine.call_operation(*probe, "Twice", Value(21), &result), "");
    EXPECT_EQ(result.as_int(), 42);

    EXPECT_EQ(engine.call_operation(*probe, "Nope", {}), "no operation \"Nope\" on Probe");
    EXPECT_EQ(engine.call_operation(*probe, "Add", Value(true)),
              "operation \"Add\" of Probe: expected a int, got bool true");
    EXPECT_EQ(engine.call_operation(*probe, "Add", {}, nullptr, false),
              "operation \"Add\" of Probe needs a int argument");
    // The refused calls changed nothing: still 1 from Bump plus 4 from Add.
    EXPECT_EQ(probe->count, 5);
}

TEST_F(Descriptions, MessagesReachEveryComponentThatTakesThem) {
    GameObject& panel = probe->game_object();
    auto& second = panel.add_component<Probe>();
    EXPECT_TRUE(engine.send_message(panel, "Add", Value(2)));
    EXPECT_EQ(probe->count, 2);
    EXPECT_EQ(second.count, 2);
    // A message naming a sequence starts it.
    EXPECT_TRUE(engine.send_message(panel, "Wait", Value(0.1f)));
    // One line from each of the two Probes, written before send_message returns, since no step
    // lies between.
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "p:wait begins"), 2);

    EXPECT_FALSE(engine.send_message(panel, "Unheard"));
    EXPECT_EQ(engine.log().error_count(), 0u) << "no receiver required: no error";
    EXPECT_FALSE(engine.send_message(panel, "Unheard", Value(1), true));
    ASSERT_EQ(engine.log().error_count(), 1u);
    EXPECT_EQ(engine.log().lines().back().text, "message \"Unheard\" to \"Root/Panel\" has no receiver");
    panel.set_active(false);
    EXPECT_FALSE(engine.send_message(panel, "Bump")) << "an inactive object takes no messages";
}

TEST_F(Descriptions, DelayedCallsRepeatAndCancel) {
    probe->invoke_repeating("Bump", 0.5, 0.25);
    // Two pending calls now share one name, and is_invoking and cancel_invoke go by that name.
    probe->invoke("Bump", 0.1);
    EXPECT_TRUE(probe->is_invoking("Bump"));
    engine.run_for(1.0);
    EXPECT_EQ(probe->count, 1 + 3) << "0.1 once; 0.5, 0.75, 1.0 repeating";
    // A disabled owner keeps its delayed calls.
    probe->set_enabled(false);
    // The repeat is next due at 1.25, which this run reaches: 4 + 1 = 5.
    engine.run_for(0.25);
    EXPECT_EQ(probe->count, 5);
    probe->cancel_invoke("Bump");
    engine.run_for(0.5);
    EXPECT_EQ(probe->count, 5);
    EXPECT_FALSE(probe->is_invoking("Bump"));
    // Deactivating the object ends them, as it ends sequences.
    probe->invoke_repeating("Bump", 0.1, 0.1);
    probe->game_object().set_active(false);
    probe->game_object().set_active(true);
    engine.run_for(0.5);
    EXPECT_EQ(probe->count, 5);
    // The unknown name is reported by this call itself, as no frame runs before the check.
    probe->invoke("Unknown", 0.1);
    EXPECT_EQ(engine.log().error_count(), 1u);
}

}  // namespace

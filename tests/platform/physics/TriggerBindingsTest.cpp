// A trigger zone wired in scene data: who sets it off, how often, what
// runs on the way out, and bindings that go wrong or switch the zone off
// while its list runs.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/physics/TriggerBindings.h"

namespace uw::testing {
namespace {

// What the zone's bindings call: each call is written down.
class Probe : public Component {
    UW_COMPONENT(Probe)
public:
    std::string calls;
    Ref<GameObject> victim;
    void Ping() { calls += "Ping;"; }
    void Say(const std::string& s) { calls += "Say " + s + ";"; }
    void Throw() {
        calls += "Throw;";
        throw std::runtime_error("the probe broke");
    }
    void Destroy() {
        calls += "Destroy;";
        if (GameObject* v = victim.get()) engine().destroy_now(*v);
    }
};
UW_DESCRIBE(Probe, Component) {
    d.field("calls", &Probe::calls)
        .op("Ping", &Probe::Ping)
        .op("Say", &Probe::Say)
        .op("Throw", &Probe::Throw)
        .op("Destroy", &Probe::Destroy);
}

// A zone 2 m deep at z = 5 on open ground, a walker at the origin, and a
// probe for the bindings.
class TriggerZone : public PhysicsTest {
protected:
    GameObject* zone_object = nullptr;
    TriggerBindings* bindings = nullptr;
    GameObject* walker_object = nullptr;
    CharacterController* feet = nullptr;
    Probe* probe = nullptr;

    void build(const std::string& walker_tag, const std::function<void(TriggerBindings&)>& wire) {
        run([&](Scene& s) {
            ground(s);
            zone_object = &zone(s, {0, 1, 5});
            bindings = &zone_object->add_component<TriggerBindings>();
            walker_object = &walker(s, {0, 0, 0});
            walker_object->set_tag(walker_tag);
            feet = walker_object->get_component<CharacterController>();
            probe = &s.create_object("Target").add_component<Probe>();
            wire(*bindings);
        });
        physics_step();
    }
    OperationBinding call(const std::string& op) {
        return OperationBinding::of(probe->game_object(), "Probe", op);
    }
    OperationBinding say(const std::string& what) {
        return OperationBinding::of(probe->game_object(), "Probe", "Say", Value(what));
    }
    // Through the zone and out the far side.
    void walk_through() { walk(*feet, {0, 0, 5}, 100); }
};

TEST_F(TriggerZone, ATaggedWalkerSetsItOffOnEveryEntryOrOnlyTheFirst) {
    const char* const twice = "Say in;Say out;Say in;Say out;";
    const struct {
        const char* what;
        const char* with_tag;
        const char* walker_tag;
        bool once;
        const char* first;  // once in it
        const char* calls;  // after walking through it and back
    } cases[] = {
        {"every time", "Player", "Player", false, "Say in;", twice},
        {"once", "Player", "Player", true, "Say in;", "Say in;Say out;"},
        {"the wrong tag", "Player", "Enemy", false, "", ""},
        {"any tag", "", "Enemy", false, "Say in;", twice},
    };
    for (const auto& c : cases) {
        build(c.walker_tag, [&](TriggerBindings& z) {
            z.with_tag = c.with_tag;
            z.once = c.once;
            z.on_enter = {say("in")};
            z.on_exit = {say("out")};
        });
        walk(*feet, {0, 0, 5}, 30);
        EXPECT_EQ(probe->calls, "") << c.what << ": short of it";
        walk(*feet, {0, 0, 5}, 15);
        EXPECT_EQ(probe->calls, c.first) << c.what << ": in it";
        walk(*feet, {0, 0, 5}, 55);
        walk(*feet, {0, 0, -5}, 100);
        EXPECT_EQ(probe->calls, c.calls) << c.what;
        EXPECT_EQ(bindings->spent(), c.once) << c.what;
        EXPECT_EQ(bindings->inside_count(), 0u) << c.what;
        EXPECT_EQ(engine.log().error_count(), 0u) << c.what;
    }
}

// A body with two colliders meets the zone twice at once; it came in once.
TEST_F(TriggerZone, AThingWithSeveralCollidersComesInAndGoesOutOnce) {
    build("Player", [&](TriggerBindings& z) {
        z.on_enter = {say("in")};
        z.on_exit = {say("out")};
    });
    GameObject& cart = scene().create_object("Cart");
    cart.set_tag("Player");
    cart.transform().set_position({10, 1, 0});
    cart.add_component<Rigidbody>().is_kinematic = true;
    cart.add_component<BoxCollider>().size = {1, 1, 1};
    cart.add_component<BoxCollider>().size = {1.5f, 0.5f, 1.5f};
    physics_step();
    for (float z : {4.5f, 5.0f, 5.5f, 9.0f}) {
        cart.get_component<Rigidbody>()->move_position({0, 1, z});
        physics_step();
    }
    EXPECT_EQ(probe->calls, "Say in;Say out;");
}

TEST_F(TriggerZone, ABindingThatCannotRunIsLoggedAndTheRestStillRun) {
    build("Player", [&](TriggerBindings& z) {
        GameObject& target = probe->game_object();
        z.on_enter = {call("Nope"), OperationBinding::of(target, "Radio", "Ping"), call("Throw"),
                      OperationBinding::of(target, "Probe", "Say"), call("Ping")};
        z.on_exit = {call("Ping")};
    });
    walk_through();
    EXPECT_EQ(probe->calls, "Throw;Ping;Ping;");
    const std::vector<std::string> errors = [&] {
        std::vector<std::string> out;
        for (const auto& l : engine.log().lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }();
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "TriggerBindings on \"Zone\": Probe.Nope: no operation \"Nope\" on Probe",
                  "TriggerBindings on \"Zone\": Radio.Ping: no Radio on \"Target\"",
                  "Probe on \"Target\": the probe broke (in Throw)",
                  "TriggerBindings on \"Zone\": Probe.Say: operation \"Say\" of Probe needs a text argument",
              }));
}

// The zone switches itself off first thing: the rest of its list still
// runs, the walker's way out runs nothing, and switched on again the zone
// hears the walker come in anew.
TEST_F(TriggerZone, ABindingMaySwitchTheZonesOwnObjectOff) {
    build("Player", [&](TriggerBindings& z) {
        z.on_enter = {OperationBinding::of(*zone_object, "GameObject", "SetActive", Value(false)), say("in")};
        z.on_exit = {say("out")};
    });
    walk(*feet, {0, 0, 5}, 45);
    EXPECT_EQ(probe->calls, "Say in;");
    EXPECT_FALSE(zone_object->active_self());
    walk(*feet, {0, 0, 5}, 55);
    EXPECT_EQ(probe->calls, "Say in;") << "its way out is not heard";

    walk(*feet, {0, 0, -5}, 55);  // back in it
    zone_object->set_active(true);
    physics_step();
    EXPECT_EQ(probe->calls, "Say in;Say in;") << "switched on with the walker inside";
    EXPECT_EQ(engine.log().error_count(), 0u);
}

TEST_F(TriggerZone, ABindingMayDestroyTheZone) {
    build("Player", [&](TriggerBindings& z) { z.on_enter = {call("Destroy"), call("Ping")}; });
    probe->victim = *zone_object;
    walk_through();
    EXPECT_EQ(probe->calls, "Destroy;Ping;");
    EXPECT_EQ(scene().find_path("Zone"), nullptr);
    EXPECT_EQ(engine.log().error_count(), 0u);
}

// A zone switched off (the component alone) hears no one; someone who came
// in meanwhile has not been heard, so their way out runs nothing either.
TEST_F(TriggerZone, ADisabledZoneHearsNoOneAndOwesNoExit) {
    build("Player", [&](TriggerBindings& z) {
        z.on_enter = {say("in")};
        z.on_exit = {say("out")};
        z.set_enabled(false);
    });
    walk(*feet, {0, 0, 5}, 45);
    EXPECT_EQ(bindings->inside_count(), 1u);
    bindings->set_enabled(true);
    walk(*feet, {0, 0, 5}, 55);
    walk(*feet, {0, 0, -5}, 100);
    EXPECT_EQ(probe->calls, "Say in;Say out;") << "only the walk back in was heard";
}

}  // namespace
}  // namespace uw::testing

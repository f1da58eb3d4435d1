// Who hears which contact, and when: every enter before the exits it
// causes, listeners that change the world while they hear, kinematic and
// dynamic bodies, and what scene data has to build around.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "support/CaseNames.h"

namespace uw::testing {
namespace {

// On the first enter it hears, switches something off, the way a zone
// that ends a mission switches the player off.
class Switcher : public Component, public ContactListener {
    UW_COMPONENT(Switcher)
public:
    enum What { OwnObject, OwnCollider, OtherObject, OtherCollider } what = OwnObject;
    void on_trigger_enter(Collider& other) override {
        if (done_) return;
        done_ = true;
        switch (what) {
            case OwnObject:
                game_object().set_active(false);
                break;
            case OwnCollider:
                game_object().get_component<Collider>()->set_enabled(false);
                break;
            case OtherObject:
                other.game_object().set_active(false);
                break;
            case OtherCollider:
                other.set_enabled(false);
                break;
        }
    }

private:
    bool done_ = false;
};
UW_DESCRIBE(Switcher, Component) {}

struct SwitchCase {
    const char* what;
    Switcher::What action;
};

class SwitchingOff : public PhysicsTest, public ::testing::WithParamInterface<SwitchCase> {};

// The zone's first listener switches something off in the middle of the
// enter: the zone's other listener and the walker still hear the enter,
// and the exits come after.
TEST_P(SwitchingOff, EveryListenerHearsTheEnterBeforeAnyExit) {
    const SwitchCase& c = GetParam();
    GameObject* w = nullptr;
    run([&](Scene& s) {
        auto& z = s.create_object("Zone");
        z.add_component<Switcher>().what = c.action;
        z.add_component<ContactLog>().out = &events;
        auto& box = z.add_component<BoxCollider>();
        box.size = {2, 2, 2};
        box.is_trigger = true;
        w = &walker(s, {0, -1, 0});
    });
    physics_step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone: enter Walker", "Walker: enter Zone",
                                                "Zone: exit Walker", "Walker: exit Zone"}))
        << c.what;
    EXPECT_TRUE(world().trigger_pairs().empty()) << c.what;
    events.clear();
    physics_step();
    EXPECT_TRUE(events.empty()) << c.what << ": nothing more";
}

INSTANTIATE_TEST_SUITE_P(Contacts, SwitchingOff,
                         ::testing::Values(SwitchCase{"its own object", Switcher::OwnObject},
                                           SwitchCase{"its own collider", Switcher::OwnCollider},
                                           SwitchCase{"the other's object", Switcher::OtherObject},
                                           SwitchCase{"the other collider", Switcher::OtherCollider}),
                         ByWhat());

// On an enter, sends the one that came in far away and gets rid of
// another walker, by the engine's destroy or outright.
class Sweeper : public Component, public ContactListener {
    UW_COMPONENT(Sweeper)
public:
    bool outright = false;
    Ref<GameObject> victim;
    void on_trigger_enter(Collider& other) override {
        if (other.name() != "A") return;
        other.transform().set_position({100, 0, 0});
        if (GameObject* v = victim.get()) outright ? engine().destroy_now(*v) : engine().destroy(*v);
    }
};
UW_DESCRIBE(Sweeper, Component) {}

TEST_F(PhysicsTest, ListenersMayMoveAndDestroyWhatTheyHearOf) {
    for (bool outright : {false, true}) {
        GameObject* a = nullptr;
        run([&](Scene& s) {
            auto& z = zone(s, {0, 0, 0});
            a = &walker(s, {0, -1, -0.5f}, "A");
            z.add_component<Sweeper>().victim = &walker(s, {0, -1, 0.5f}, "B");
            z.get_component<Sweeper>()->outright = outright;
        });
        events.clear();
        physics_step();
        if (outright) {
            // B is gone before its enter comes up: there is no one to name.
            EXPECT_EQ(events, (std::vector<std::string>{"Zone: enter A", "A: enter Zone"}));
        } else {
            // B goes at the end of the frame, after hearing all it was owed.
            EXPECT_EQ(events, (std::vector<std::string>{"Zone: enter A", "A: enter Zone", "Zone: enter B",
                                                        "B: enter Zone", "Zone: exit B", "B: exit Zone"}));
        }
        events.clear();
        physics_step();
        EXPECT_EQ(events, (std::vector<std::string>{"Zone: exit A", "A: exit Zone"})) << "moved away";
        EXPECT_NEAR(a->transform().position().x, 100, 1e-4f);
    }
}

class Thrower : public Component, public ContactListener {
    UW_COMPONENT(Thrower)
public:
    void on_trigger_enter(Collider&) override { throw std::runtime_error("boom"); }
};
UW_DESCRIBE(Thrower, Component) {}

TEST_F(PhysicsTest, AListenerThatThrowsIsLoggedAndTheOthersStillHear) {
    run([&](Scene& s) {
        auto& z = s.create_object("Zone");
        z.add_component<Thrower>();
        z.add_component<ContactLog>().out = &events;
        auto& box = z.add_component<BoxCollider>();
        box.is_trigger = true;
        walker(s, {0, -1, 0});
    });
    physics_step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone: enter Walker", "Walker: enter Zone"}));
    const auto lines = log_texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Thrower on \"Zone\": boom (in trigger enter)"),
              lines.end());
}

// A civilian as the scene builds one: the collider cars strike sits three
// levels below the root that carries the tag; the root moves as a
// kinematic body, or by a character controller.
GameObject& civilian(PhysicsTest& t, Scene& s, Vec3 at, bool controller = false) {
    GameObject& root = t.make(s, "Civilian", at);
    root.set_tag("Civilian");
    if (controller)
        root.add_component<CharacterController>();
    else
        root.add_component<Rigidbody>().is_kinematic = true;
    GameObject& body = s.create_object("Body", &root);
    GameObject& hips = s.create_object("Hips", &body);
    GameObject& c = t.make(s, "Collider", {0, 1, 0}, &hips);
    auto& cap = c.add_component<CapsuleCollider>();
    cap.radius = 0.3f;
    cap.height = 1.8f;
    return root;
}

// A car: its body on the root, a solid hull and a trigger volume below it.
GameObject& car(PhysicsTest& t, Scene& s, Vec3 at, bool kinematic) {
    GameObject& root = t.make(s, "Car", at);
    auto& body = root.add_component<Rigidbody>();
    body.use_gravity = false;
    body.is_kinematic = kinematic;
    t.make(s, "Hull", {0, 0.8f, 0}, &root).add_component<BoxCollider>().size = {1.8f, 1.2f, 4};
    auto& volume = t.make(s, "Volume", {0, 0.8f, 0}, &root).add_component<BoxCollider>();
    volume.size = {2.2f, 1.6f, 4.6f};
    volume.is_trigger = true;
    return root;
}

TEST_F(PhysicsTest, ACarDrivenByItsVelocityReportsRunningSomeoneOver) {
    GameObject* c = nullptr;
    GameObject* person = nullptr;
    run([&](Scene& s) {
        c = &car(*this, s, {0, 0, 0}, false);
        person = &civilian(*this, s, {0, 0, 12});
    });
    c->get_component<Rigidbody>()->velocity = {0, 0, 30};
    for (int i = 0; i < 30; ++i) physics_step();
    auto* heard = c->get_component<ContactLog>();
    ASSERT_EQ(heard->hits, 1);
    const Collision& hit = heard->last_hit;
    EXPECT_EQ(hit.game_object()->name(), "Collider");
    GameObject* root = hit.game_object()->parent()->parent()->parent();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->compare_tag("Civilian")) << "three levels up";
    EXPECT_EQ(hit.this_collider->name(), "Hull");
    EXPECT_TRUE(near(hit.normal, {0, 0, -1}, 1e-3f)) << to_text(hit.normal);
    EXPECT_TRUE(near(hit.relative_velocity, {0, 0, 30}, 1e-3f)) << to_text(hit.relative_velocity);
    EXPECT_EQ(person->find_child("Body/Hips/Collider")->get_component<ContactLog>()->hits, 1)
        << "the one run over hears it too";
}

// With a character controller on the civilian, the car meets the
// controller's capsule, which wraps the collider below: the hit names the
// civilian's root, not its "Collider".
TEST_F(PhysicsTest, ACarMeetsACiviliansControllerBeforeTheColliderInside) {
    GameObject* c = nullptr;
    run([&](Scene& s) {
        c = &car(*this, s, {0, 0, 0}, false);
        civilian(*this, s, {0, 0, 12}, true);
    });
    c->get_component<Rigidbody>()->velocity = {0, 0, 30};
    for (int i = 0; i < 30; ++i) physics_step();
    auto* heard = c->get_component<ContactLog>();
    ASSERT_EQ(heard->hits, 1);
    EXPECT_EQ(heard->last_hit.game_object()->name(), "Civilian");
}

// The same car placed step by step at the same speed, kinematic: it meets
// the civilian's volume-free colliders without a word, but it still meets
// triggers.
TEST_F(PhysicsTest, AKinematicBodyMeetsTriggersButReportsNoCollisions) {
    GameObject* c = nullptr;
    run([&](Scene& s) {
        c = &car(*this, s, {0, 0, 0}, true);
        civilian(*this, s, {0, 0, 12});
        zone(s, {0, 1, 20}, {4, 2, 1}, "Finish");
    });
    for (int i = 0; i < 50; ++i) {
        c->get_component<Rigidbody>()->move_position(c->transform().position() + Vec3{0, 0, 0.6f});
        physics_step();
    }
    EXPECT_EQ(c->get_component<ContactLog>()->hits, 0);
    EXPECT_GT(c->transform().position().z, 25.0f) << "straight through";
    EXPECT_NE(std::find(events.begin(), events.end(), "Car: enter Finish"), events.end());
}

// A car with a solid hull and a trigger volume meets one finish zone with
// each: its root hears two enters.
TEST_F(PhysicsTest, ABodyWithTwoCollidersHearsATriggerOncePerCollider) {
    GameObject* c = nullptr;
    run([&](Scene& s) {
        c = &car(*this, s, {0, 0, 0}, false);
        zone(s, {0, 1, 8}, {6, 2, 1}, "Finish");
    });
    c->get_component<Rigidbody>()->velocity = {0, 0, 10};
    for (int i = 0; i < 40; ++i) physics_step();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Car: enter Finish"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Finish: enter Hull"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Finish: enter Volume"), 1);
}

// A crate lifted onto a car while the game runs moves with the car, and
// the car hears what the crate meets; put down again, it stays where it
// was put down.
TEST_F(PhysicsTest, AColliderGivenANewParentMovesAndIsHeardWithIt) {
    GameObject* c = nullptr;
    GameObject* crate = nullptr;
    run([&](Scene& s) {
        c = &make(s, "Car", {0, 0, 0});
        c->add_component<Rigidbody>().is_kinematic = true;
        crate = &make(s, "Crate", {0, 0, 2});
        crate->add_component<SphereCollider>();
        zone(s, {0, 0, 12}, {2, 2, 2}, "Dock");
    });
    physics_step();
    crate->set_parent(c);
    c->get_component<Rigidbody>()->move_position({0, 0, 10});
    physics_step();
    EXPECT_EQ(events,
              (std::vector<std::string>{"Dock: enter Crate", "Crate: enter Dock", "Car: enter Dock"}));
    EXPECT_TRUE(near(crate->transform().position(), {0, 0, 12}));

    crate->set_parent(nullptr);
    c->get_component<Rigidbody>()->move_position({0, 0, 30});
    physics_step();
    EXPECT_TRUE(near(crate->transform().position(), {0, 0, 12})) << "left behind";
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, hit, 50));
    EXPECT_EQ(hit.game_object()->name(), "Crate") << "seen where it was put down";
    EXPECT_NEAR(hit.distance, 11.5f, 1e-4f);
}

struct MoverCase {
    const char* what;
    int kind;  // 0 transform only, 1 controller, 2 kinematic body, 3 dynamic body
    bool meets;
};

class Movers : public PhysicsTest, public ::testing::WithParamInterface<MoverCase> {};

// A walker carried through a zone that stands still, moved each frame the
// way its kind is moved.
TEST_P(Movers, OnlyWhatMovesByABodyOrAControllerMeetsAZoneThatStandsStill) {
    const MoverCase& c = GetParam();
    GameObject* w = nullptr;
    run([&](Scene& s) {
        zone(s, {0, 1, 5}, {4, 2, 2}, "Point");
        w = &make(s, "Walker", {0, 0, 0});
        if (c.kind == 1) {
            w->add_component<CharacterController>();
        } else {
            auto& cap = w->add_component<CapsuleCollider>();
            cap.center = {0, 1, 0};
            if (c.kind >= 2) {
                auto& b = w->add_component<Rigidbody>();
                b.use_gravity = false;
                b.is_kinematic = c.kind == 2;
            }
        }
    });
    const Vec3 step{0, 0, 0.1f};
    for (int i = 0; i < 100; ++i) {
        switch (c.kind) {
            case 1:
                w->get_component<CharacterController>()->move(step);
                break;
            case 3:
                w->get_component<Rigidbody>()->velocity = step / float(Engine::fixed_delta_time());
                break;
            default:
                w->transform().set_position(w->transform().position() + step);
        }
        physics_step();
    }
    EXPECT_GT(w->transform().position().z, 9.0f) << c.what;
    const bool met = std::find(events.begin(), events.end(), "Point: enter Walker") != events.end();
    EXPECT_EQ(met, c.meets) << c.what;
    if (c.meets) {
        EXPECT_NE(std::find(events.begin(), events.end(), "Walker: exit Point"), events.end()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Movers,
                         ::testing::Values(MoverCase{"moved by its transform", 0, false},
                                           MoverCase{"a character controller", 1, true},
                                           MoverCase{"a kinematic body", 2, true},
                                           MoverCase{"a dynamic body", 3, true}),
                         ByWhat());

}  // namespace
}  // namespace uw::testing

/*
 * Follows components from creation to destruction by having probes write each callback to a shared
 * journal, which the tests compare with the expected order. Scenes are built inside run(), and
 * engine.step() or run_frames() then moves the frames on, since start, frame steps and delayed
 * destruction wait for them. Other tests count frame and physics steps against game time, or hold
 * Ref handles to see when an object is really gone. The last ones destroy or fail from inside a
 * callback.
 */
#include <gtest/gtest.h>

#include <limits>

#include "support/EngineFixture.h"
#include "support/Probe.h"

using namespace uw;
using namespace uw::testing;

namespace {

class Lifecycle : public EngineTest {
protected:
    // The probes of all tests write to the same journal, so each test empties it first.
    void SetUp() override { journal().clear(); }
    // The label is set after add_component. While a scene is being built that is early enough, but
    // on a running object create and enable have already been written under the default label "p".
    static Probe& probe(GameObject& o, const std::string& label) {
        auto& p = o.add_component<Probe>();
        p.label = label;
        return p;
    }
};

TEST_F(Lifecycle, ObjectsPresentAtLoadAreAllCreatedAndEnabledBeforeAnyStarts) {
    run([](Scene& s) {
        auto& a = s.create_object("A");
        probe(a, "a1");
        probe(a, "a2");
        auto& b = s.create_object("B", &a);
        probe(b, "b");
        auto& hidden = s.create_object("Hidden");
        hidden.set_active(false);
        probe(hidden, "h");
    });
    // Each component is created and enabled as a pair before the next one's turn, parents before
    // children. "h" is missing because its object is inactive.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a1:create", "a1:enable", "a2:create", "a2:enable",
                                                   "b:create", "b:enable"}));
    engine.step();
    // The six entries above plus one start each for a1, a2 and b; Hidden still adds none.
    EXPECT_EQ(journal().size(), 9u);
    EXPECT_EQ(journal()[6], "a1:start");
    EXPECT_EQ(journal()[8], "b:start");
}

TEST_F(Lifecycle, ActivationLaterCreatesThenEnablesEachTime) {
    GameObject* hidden = nullptr;
    Probe* p = nullptr;
    run([&](Scene& s) {
        hidden = &s.create_object("Hidden");
        hidden->set_active(false);
        p = &probe(*hidden, "h");
    });
    engine.step();
    EXPECT_TRUE(journal().empty()) << "nothing is created on an inactive object";
    // On, off, on: create comes with the first activation only, enable with both. Start is not
    // part of activation and waits for the next frame.
    hidden->set_active(true);
    hidden->set_active(false);
    hidden->set_active(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"h:create", "h:enable", "h:disable", "h:enable"}));
    EXPECT_FALSE(p->started());
    engine.step();
    EXPECT_EQ(journal().back(), "h:start");
    EXPECT_EQ(p->frames, 1) << "started before its first frame step, in the same frame";
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeIsCreatedAtOnce) {
    GameObject* o = nullptr;
    run([&](Scene& s) { o = &s.create_object("O"); });
    engine.step();
    Probe& p = probe(*o, "late");
    // Created and enabled with the constructor's values, before the caller
    // fills any field: like an editor-less AddComponent.
    EXPECT_EQ(journal(), (std::vector<std::string>{"p:create", "p:enable"}));
    EXPECT_TRUE(p.created());
}

TEST_F(Lifecycle, EnableAndDisableFollowTheFlagsAndTheHierarchy) {
    GameObject *parent = nullptr, *child = nullptr;
    Probe* p = nullptr;
    run([&](Scene& s) {
        parent = &s.create_object("Parent");
        child = &s.create_object("Child", parent);
        p = &probe(*child, "c");
    });
    engine.step();
    journal().clear();
    p->set_enabled(false);
    p->set_enabled(false);
    parent->set_active(false);  // already disabled: no second call
    p->set_enabled(true);       // object inactive: nothing yet
    // Four calls, one entry: a callback comes only when the component's effective state changes,
    // which needs both its own flag and every object above it to be on.
    EXPECT_EQ(journal(), (std::vector<std::string>{"c:disable"}));
    parent->set_active(true);
    EXPECT_EQ(journal().back(), "c:enable");
    EXPECT_TRUE(child->active_in_hierarchy());
    child->set_active(false);
    EXPECT_FALSE(child->active_in_hierarchy());
    EXPECT_TRUE(parent->active_in_hierarchy());
    const int frames = p->frames;
    engine.step();
    EXPECT_EQ(p->frames, frames) << "no frame step while inactive";
}

TEST_F(Lifecycle, StartWaitsForTheComponentToBeEnabled) {
    Probe* p = nullptr;
    run([&](Scene& s) {
        p = &probe(s.create_object("O"), "p");
        // A start missed while disabled is not lost; it is made up in the first frame after
        // enabling, ahead of that frame's step.
        p->set_enabled(false);
    });
    engine.step();
    EXPECT_FALSE(p->started());
    p->set_enabled(true);
    engine.step();
    EXPECT_TRUE(p->started());
    EXPECT_EQ(p->frames, 1);
}

TEST_F(Lifecycle, PhysicsStepsFollowGameTimeInFixedSteps) {
    Probe* p = nullptr;
    run([&](Scene& s) { p = &probe(s.create_object("O"), "p"); });
    engine.run_frames(60);  // one second at 1/60
    // 1 s of game time at 0.02 s a step gives 50.
    EXPECT_EQ(p->physics_steps, 50);
    engine.set_time_scale(0);
    engine.run_frames(30);
    EXPECT_EQ(p->physics_steps, 50);
    engine.set_time_scale(2);
    // 30 frames of 1/60 s at scale 2.
    engine.run_frames(30);  // one second of game time
    EXPECT_EQ(p->physics_steps, 100);
}

TEST(Frames, AFrameTakesAtMostAThirdOfASecondOfGameTime) {
    const struct {
        double frame_time;
        float scale;
        double game;  // game time the frame takes
    } cases[] = {
        {1e300, 1, 1.0 / 3.0}, {std::numeric_limits<double>::infinity(), 1, 1.0 / 3.0},
        {10, 1, 1.0 / 3.0},    {0.25, 4, 1.0 / 3.0},
        {0.25, 1, 0.25},       {0.1, 2, 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame_time);
        Engine engine;
        auto scene = std::make_unique<Scene>(0, "Test");
        Probe& p = scene->create_object("O").add_component<Probe>();
        engine.run_scene(std::move(scene));
        // Gets the first frame out of the way before the unusual frame time is set and the clocks
        // are read.
        engine.step();
        engine.set_frame_time(c.frame_time);
        engine.set_time_scale(c.scale);
        const double game = engine.time(), real = engine.real_time();
        const int steps = p.physics_steps;
        engine.step();
        EXPECT_NEAR(engine.time() - game, c.game, 1e-9);
        EXPECT_NEAR(engine.delta_time(), c.game, 1e-6);
        // Compared exactly, which also holds for the infinite frame time, where a difference would
        // not be a number.
        EXPECT_EQ(engine.real_time(), real + c.frame_time) << "real time is not capped";
        // 1/3 s holds 16.67 steps of 0.02 s, so a frame takes 16, or 17 when time left over from
        // earlier frames completes one more.
        EXPECT_LE(p.physics_steps - steps, 17);
        EXPECT_GE(p.physics_steps - steps, static_cast<int>(c.game / Engine::fixed_delta_time()));
    }
}

TEST_F(Lifecycle, DestroyIsDueAtTheEndOfTheFrameOrAfterADelay) {
    GameObject *a = nullptr, *b = nullptr;
    run([&](Scene& s) {
        a = &s.create_object("A");
        probe(*a, "a");
        probe(s.create_object("AChild", a), "ac");
        b = &s.create_object("B");
        probe(*b, "b");
    });
    engine.step();
    journal().clear();
    // The raw pointers must not be used once their objects are destroyed; these handles can still
    // be asked.
    Ref<GameObject> ra(a), rb(b), rchild(a->child(0));
    engine.destroy(*a);
    engine.destroy(*b, 0.5);
    EXPECT_TRUE(ra) << "still there until the end of the frame";
    engine.step();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rchild) << "children go with their parent";
    // The whole branch is disabled before anything in it is destroyed, parent first in both
    // passes.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:disable", "ac:disable", "a:destroy", "ac:destroy"}));
    // With the step above this makes 29 frames, about 0.483 s, just short of the 0.5 s delay. Two
    // more pass it.
    engine.run_frames(28);
    EXPECT_TRUE(rb);
    engine.run_frames(2);
    EXPECT_FALSE(rb);
    EXPECT_EQ(engine.active_scene()->find_path("B"), nullptr);
}

TEST_F(Lifecycle, HandlesReadAsNoneAfterDestroyAndAfterASceneChange) {
    engine.scenes().add(1, "One", [](Scene& s) { probe(s.create_object("O"), "one"); });
    engine.scenes().add(2, "Two", [](Scene& s) { s.create_object("Other"); });
    engine.load_scene(1);
    engine.step();
    static Ref<Probe> kept;  // a static, as game code keeps its singleton managers
    kept = engine.active_scene()->find_first<Probe>();
    ASSERT_TRUE(kept);
    // A handle converted to the base type has to notice the destruction as well.
    Ref<Component> as_base = kept;
    engine.load_scene(2);
    EXPECT_TRUE(kept) << "a sync load replaces the scene at the next frame boundary";
    engine.step();
    EXPECT_FALSE(kept);
    EXPECT_FALSE(as_base);
    EXPECT_EQ(journal().back(), "one:destroy");
    // Going through a dead handle throws instead of reaching the destroyed component.
    EXPECT_THROW(kept->Bump(), MissingReference);
}

TEST_F(Lifecycle, DestroyNowInsideOwnCallbackIsSafe) {
    class SelfDestruct : public Probe {
    public:
        // Removes the object while its own frame step is still running; the further frames show
        // that the engine carries on without it.
        void on_frame() override { Engine::current().destroy_now(game_object()); }
    };
    run([&](Scene& s) { s.create_object("O").add_component<SelfDestruct>(); });
    engine.run_frames(3);
    EXPECT_EQ(engine.active_scene()->roots().size(), 0u);
}

TEST_F(Lifecycle, MissingReferenceInAStepIsLoggedAndSkipsTheStep) {
    // Has no UW_COMPONENT of its own, which is why the log line below calls it Probe.
    class Broken : public Probe {
    public:
        Ref<GameObject> nothing;
        void on_start() override {
            nothing->set_active(false);
            Bump();  // never reached
        }
    };
    Broken* b = nullptr;
    run([&](Scene& s) { b = &s.create_object("Manager").add_component<Broken>(); });
    engine.step();
    EXPECT_EQ(b->count, 0);
    ASSERT_EQ(engine.log().error_count(), 1u);
    EXPECT_EQ(engine.log().lines().back().text,
              "Probe on \"Manager\": missing reference to a GameObject (in start)");
}

}  // namespace

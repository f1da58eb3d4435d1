/*
 * Drives a whole Engine frame by frame to pin down how scene loads behave, and ends with the
 * bounds of Random. The scene tests share one path: builders are added to engine.scenes(), a load
 * is requested, step() or run_for() lets the engine act on it, and then the active index, the log,
 * the journal or a list of events is compared. A request alone changes no scene; the switch comes
 * in a later step. Some builders and sequences capture locals by reference, so those locals must
 * outlive the steps that use them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/EngineFixture.h"
#include "support/Probe.h"

using namespace uw;
using namespace uw::testing;

namespace {

// Registers the two builders without running them: no object exists until a step switches to index
// 1 or 2. The Probe labels become the prefixes of the journal lines, such as "menu:create".
void two_scenes(Engine& e) {
    e.scenes().add(1, "Menu", [](Scene& s) {
        auto& o = s.create_object("Menu");
        o.add_component<Probe>().label = "menu";
    });
    e.scenes().add(2, "Mission", [](Scene& s) {
        auto& o = s.create_object("Mission");
        o.set_tag("GameController");
        o.add_component<Probe>().label = "mission";
    });
}

TEST(Scenes, SyncLoadReplacesTheSceneAtTheNextFrameBoundary) {
    Engine engine;
    two_scenes(engine);
    // The whole journal is compared below, so it has to be empty before the first load.
    journal().clear();
    EXPECT_EQ(engine.active_scene_index(), -1);
    engine.load_scene(1);
    // Still -1, because load_scene() files a request and the switch waits for the next step.
    EXPECT_EQ(engine.active_scene_index(), -1);
    engine.step();
    EXPECT_EQ(engine.active_scene_index(), 1);
    engine.load_scene(2);
    engine.step();
    EXPECT_EQ(engine.active_scene_index(), 2);
    // The old scene is disabled and destroyed completely before the first component of the new one
    // is created.
    EXPECT_EQ(journal(), (std::vector<std::string>{"menu:create", "menu:enable", "menu:start", "menu:disable",
                                                   "menu:destroy", "mission:create", "mission:enable",
                                                   "mission:start"}));
    ASSERT_NE(engine.active_scene()->find_with_tag("GameController"), nullptr);
    // Index 9 was not added. The error is logged by the call itself, with no step in between.
    engine.load_scene(9);
    EXPECT_EQ(engine.log().lines().back().text, "scene 9 is not in the build");
}

TEST(Scenes, AsyncLoadReportsProgressInRealTimeThenSwitches) {
    EngineOptions options;
    options.load_time = 0.5;
    Engine engine(options);
    two_scenes(engine);
    engine.load_scene(1);
    engine.step();
    engine.set_time_scale(0);  // a load goes on while the game is paused
    AsyncLoad load = engine.load_scene_async(2);
    std::vector<float> progress;
    while (!load->is_done()) {
        engine.step();
        progress.push_back(load->progress());
        // Stops the loop if the load never reports that it is done.
        ASSERT_LT(progress.size(), 100u);
    }
    // 0.5 s at 60 frames a second: 30 frames rising to 0.9, then the switch.
    ASSERT_EQ(progress.size(), 31u);
    // After step i + 1 the progress is 0.9 * (i + 1) / 30: 0.03 at index 0, 0.45 at index 14 and
    // 0.9 at index 29.
    EXPECT_NEAR(progress[0], 0.9f / 30, 1e-4f);
    EXPECT_NEAR(progress[14], 0.45f, 1e-4f);
    EXPECT_NEAR(progress[29], 0.9f, 1e-4f);
    EXPECT_FLOAT_EQ(progress[30], 1.0f);
    // Ends before index 30, the frame of the switch, which is checked on its own above.
    for (size_t i = 1; i < 30; ++i) EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_EQ(engine.active_scene_index(), 2);
}

TEST(Scenes, ASequenceWaitingForALoadOfItsOwnSceneEndsWithIt) {
    Engine engine;
    two_scenes(engine);
    engine.load_scene(1);
    engine.step();
    std::vector<std::string> events;
    auto* menu = engine.active_scene()->find_first<Probe>();
    // Shared by both sequences. The first one assigns it during its first step, which runs inside
    // start_sequence(), so the menu's sequence has to be started before the one that watches.
    AsyncLoad load;
    // Kept in a named local because a coroutine lambda reaches its captures through the closure
    // object, which must still exist when the sequence resumes.
    auto leave = [&](Engine& e) -> Sequence {
        load = e.load_scene_async(2);
        co_await wait_until_loaded(load);
        events.push_back("never: the owner is gone with its scene");
    };
    menu->start_sequence(leave(engine));
    // The engine's own sequences outlive scenes.
    auto watch = [&](Engine& e) -> Sequence {
        co_await wait_until_loaded(load);
        events.push_back("loaded " + std::to_string(e.active_scene_index()));
    };
    engine.start_sequence(watch(engine));
    // One second leaves time for the load to finish, the switch to happen and the waiter to
    // resume.
    engine.run_for(1.0);
    EXPECT_EQ(events, std::vector<std::string>{"loaded 2"});
}

TEST(Scenes, ALoadSupersededByALaterRequestLetsItsWaitersGoOn) {
    struct Case {
        const char* name;
        void (*later)(Engine&);
    };
    const Case cases[] = {
        {"a later asynchronous load", [](Engine& e) { e.load_scene_async(3); }},
        {"a later synchronous load", [](Engine& e) { e.load_scene(3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        two_scenes(engine);
        engine.scenes().add(3, "Shop", [](Scene& s) { s.create_object("Shop"); });
        engine.load_scene(1);
        engine.step();
        std::vector<std::string> events;
        // Requested between frames, then given one step, so it is under way but unfinished when
        // the later request replaces it.
        AsyncLoad first = engine.load_scene_async(2);
        auto watch = [&]() -> Sequence {
            co_await wait_until_loaded(first);
            events.push_back(std::string(first->superseded() ? "superseded" : "loaded") + " at frame " +
                             std::to_string(engine.frame()));
        };
        engine.start_sequence(watch());
        engine.step();
        // The later request is also made between frames, after this frame's resumes have passed.
        // The waiter can therefore go on in the next frame at the earliest, which is asked + 1.
        const uint64_t asked = engine.frame();
        c.later(engine);
        engine.run_for(1.0);
        EXPECT_EQ(events, std::vector<std::string>{"superseded at frame " + std::to_string(asked + 1)});
        // A superseded load does not count as done, so code that polls is_done() alone would wait
        // for ever; it has to look at superseded() too.
        EXPECT_FALSE(first->is_done());
        EXPECT_EQ(engine.active_scene_index(), 3) << "the later load is the one that switches";
    }
}

// What a new scene's components ask for while it activates is measured
// from the frame that switched to it, exactly like what they ask for when
// they start: nothing resumes in the frame that asked, nothing ends early.
TEST(Scenes, WhatANewSceneAsksForWhileItActivatesIsMeasuredFromTheSwitchFrame) {
    struct Asker : Probe {
        std::vector<std::string>* events = nullptr;
        uint64_t* switch_frame = nullptr;
        // One slot for each hook: create, enable, start.
        double asked_at[3] = {};
        void on_create() override { ask(0, "create"); }
        void on_enable() override { ask(1, "enable"); }
        void on_start() override { ask(2, "start"); }
        void ask(int i, const std::string& when) {
            asked_at[i] = Engine::current().time();
            start_sequence(after(when + ": wait 0", 0));
            start_sequence(after(when + ": wait 0.1", 0.1));
            start_sequence(next(when + ": next frame"));
            // Probe counts the Bump calls, and the test reads the rise of count after each step.
            invoke("Bump", 0.1);
        }
        void note(const std::string& what) {
            events->push_back(what + " @" + std::to_string(Engine::current().frame() - *switch_frame));
        }
        // The text is taken by value so that it lives in the coroutine's frame. A reference would
        // dangle after the first wait, since the callers pass temporaries.
        Sequence after(std::string what, double s) {
            co_await wait_seconds(s);
            note(what);
        }
        Sequence next(std::string what) {
            co_await next_frame();
            note(what);
        }
    };
    Engine engine;
    std::vector<std::string> events;
    uint64_t switch_frame = 0;
    Asker* asker = nullptr;
    engine.scenes().add(5, "Asks", [&](Scene& s) {
        asker = &s.create_object("Asker").add_component<Asker>();
        asker->events = &events;
        asker->switch_frame = &switch_frame;
    });
    // Moves the clock away from zero, so a hook that read a time of zero would fail the comparison
    // with switch_time.
    engine.run_frames(3);
    engine.load_scene(5);
    // The switch happens in the step that follows, one frame after the current one. It must be set
    // before later steps let note() read it.
    switch_frame = engine.frame() + 1;
    engine.step();
    const double switch_time = engine.time();
    std::vector<int> calls_at;
    // Eight frames of 1/60 s cover about 0.133 s, enough for the 0.1 s waits, which fall due at
    // frame 6 because 6 / 60 = 0.1.
    for (int f = 1; f <= 8; ++f) {
        const int before = asker->count;
        engine.step();
        // Adds the frame number once for each call made in it, so three calls in frame 6 give {6,
        // 6, 6}.
        for (int k = before; k < asker->count; ++k) calls_at.push_back(f);
    }
    for (double t : asker->asked_at)
        EXPECT_DOUBLE_EQ(t, switch_time) << "time() reads the switch frame's time";
    std::vector<std::string> want;
    for (const char* when : {"create", "enable", "start"}) {
        want.push_back(std::string(when) + ": wait 0 @1");
        want.push_back(std::string(when) + ": next frame @1");
        want.push_back(std::string(when) + ": wait 0.1 @6");
    }
    // Sorting both lists checks what resumed and in which frame, but leaves the order inside a
    // frame open.
    std::sort(events.begin(), events.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(events, want);
    EXPECT_EQ(calls_at, (std::vector<int>{6, 6, 6})) << "the delayed calls too";
}

// Whatever its place in the scene, a component that looks around when it
// is created finds every object authored active, and reaches it with
// messages and sequences by name (delivered to the component as authored,
// created yet or not).
TEST(Scenes, WhatAComponentSeesAtActivationDoesNotDependOnSceneOrder) {
    struct Manager : Probe {
        bool found_player = false, door_took = false;
        Ref<GameObject> door;
        void on_create() override {
            Engine& e = Engine::current();
            found_player = e.active_scene()->find_with_tag("Player") != nullptr;
            GameObject* d = e.active_scene()->find_path("Door");
            door = d;
            // The && chain stops at the first refusal, so door_took is true only if the door was
            // found, read as active and took both messages.
            door_took = d && d->active_in_hierarchy() && e.send_message(*d, "Bump", true) &&
                        e.send_message(*d, "Wait", Value(0.5f), true);
        }
    };
    // With the manager first, its on_create() runs before the door's component has been created;
    // with it last, after. Both must give the same result.
    for (bool manager_first : {true, false}) {
        SCOPED_TRACE(manager_first ? "the manager first" : "the manager last");
        Engine engine;
        Manager* manager = nullptr;
        Probe* door = nullptr;
        engine.scenes().add(5, "Street", [&](Scene& s) {
            auto add_manager = [&] { manager = &s.create_object("Manager").add_component<Manager>(); };
            if (manager_first) add_manager();
            auto& player = s.create_object("Player");
            player.set_tag("Player");
            auto& door_obj = s.create_object("Door");
            door = &door_obj.add_component<Probe>();
            door->label = "door";
            if (!manager_first) add_manager();
        });
        journal().clear();
        engine.load_scene(5);
        engine.step();
        EXPECT_TRUE(manager->found_player);
        EXPECT_TRUE(manager->door_took);
        EXPECT_EQ(door->count, 1);
        EXPECT_EQ(engine.log().error_count(), 0u);
        // The sequence begins during activation, but its end needs 0.5 s of game time, which the
        // run of 0.6 s below supplies.
        EXPECT_NE(std::find(journal().begin(), journal().end(), "door:wait begins"), journal().end());
        engine.run_for(0.6);
        EXPECT_NE(std::find(journal().begin(), journal().end(), "door:wait ends"), journal().end());
    }
}

// The same seed and the same inputs give the same log, byte for byte.
TEST(Scenes, TwoIdenticalRunsWriteTheSameLog) {
    auto run_once = [](uint64_t seed) {
        EngineOptions options;
        options.seed = seed;
        Engine engine(options);
        engine.scenes().add(0, "Dice", [](Scene& s) {
            class Dice : public Probe {
            public:
                void on_frame() override {
                    Engine& e = Engine::current();
                    // Two seconds are 120 frames, so about 17 lines are logged, with two random
                    // draws in each.
                    if (e.frame() % 7 == 0)
                        debug_log(std::to_string(e.random().range(0, 6)) + " " +
                                  format_float(e.random().range(0.0f, 1.0f)));
                }
            };
            s.create_object("Dice").add_component<Dice>();
        });
        engine.load_scene(0);
        engine.run_for(2.0);
        std::string out;
        for (auto& l : engine.log().lines()) out += Log::format(l) + "\n";
        return out;
    };
    const std::string a = run_once(42), b = run_once(42), c = run_once(43);
    // Two empty logs would also be equal, so this keeps the next comparison meaningful.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Random, RangesKeepTheirBounds) {
    Random r(7);
    bool saw_low = false;
    for (int i = 0; i < 10000; ++i) {
        const int32_t v = r.range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "an integer from [a, b) never equals b";
        saw_low |= v == 0;
        const float f = r.range(2.0f, 2.5f);
        ASSERT_GE(f, 2.0f);
        // Unlike the integer range, the float range may return its upper bound.
        ASSERT_LE(f, 2.5f);
    }
    EXPECT_TRUE(saw_low);
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 2), 5);
    // The range from -3 up to but not including -2 holds a single integer.
    EXPECT_EQ(r.range(-3, -2), -3);
}

}  // namespace

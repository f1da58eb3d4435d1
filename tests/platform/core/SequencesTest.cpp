/*
 * Exercises coroutine sequences and delayed calls against a running engine: when they start, which
 * clock wakes them, what stops them and what the log says when one is refused. The fixture builds
 * a scene with one object and a Probe on it, and the test coroutines append to a shared event list
 * as they run. Tests start sequences, advance the engine by frames or seconds, then compare that
 * list, the handles and the log. Expected values therefore depend on both the wait lengths and the
 * amount of time run.
 */
#include <gtest/gtest.h>

#include <limits>

#include "support/EngineFixture.h"
#include "support/Probe.h"

using namespace uw;
using namespace uw::testing;

namespace {

class Sequences : public EngineTest {
public:
    // Both pointers refer to objects of the current scene, so a test that rebuilds the scene must
    // read them again afterwards.
    GameObject* obj = nullptr;
    Probe* owner = nullptr;
    std::vector<std::string> events;

    // Can be called again after TearDown() to get a new scene. The journal is emptied before the
    // Probe is added, so its creation entry is kept; events is not emptied here, and looping tests
    // clear it themselves.
    void SetUp() override {
        journal().clear();
        run([&](Scene& s) {
            obj = &s.create_object("Owner");
            owner = &obj->add_component<Probe>();
        });
        engine.step();
    }

    // Never finishes by itself, so the number of entries shows how long it was allowed to live.
    // The first entry comes before any wait: n periods give n + 1 entries.
    Sequence ticker(std::string name, double period) {
        for (int i = 0;; ++i) {
            events.push_back(name + std::to_string(i));
            co_await wait_seconds(period);
        }
    }
    Sequence real_ticker(std::string name, double period) {
        for (int i = 0;; ++i) {
            events.push_back(name + std::to_string(i));
            co_await wait_real_seconds(period);
        }
    }
};

TEST_F(Sequences, StartRunsUpToTheFirstWaitBeforeTheCallerGoesOn) {
    owner->start_sequence(ticker("t", 1));
    EXPECT_EQ(events, std::vector<std::string>{"t0"});
    engine.run_for(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"t0", "t1"}));
}

TEST_F(Sequences, StopRules) {
    struct Case {
        const char* name;
        // Takes the fixture as an argument because obj and owner are replaced for each case; the
        // action has to look them up when it runs.
        std::function<void(Sequences&)> act;
        bool keeps_running;
    };
    const Case cases[] = {
        {"disable the owner", [](Sequences& t) { t.owner->set_enabled(false); }, true},
        {"deactivate the object", [](Sequences& t) { t.obj->set_active(false); }, false},
        {"destroy the owner", [](Sequences& t) { t.engine.destroy_now(*t.owner); }, false},
        {"destroy the object", [](Sequences& t) { t.engine.destroy_now(*t.obj); }, false},
        {"stop by name", [](Sequences& t) { t.owner->stop_sequence("loop"); }, false},
        {"stop another name", [](Sequences& t) { t.owner->stop_sequence("other"); }, true},
        {"stop all", [](Sequences& t) { t.owner->stop_all_sequences(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case its own scene, since several actions destroy or deactivate what the next
        // case needs.
        TearDown();
        events.clear();
        SetUp();
        const SequenceHandle h = owner->start_sequence(ticker("t", 0.1), "loop");
        ASSERT_TRUE(h.running());
        c.act(*this);
        if (c.keeps_running) {
            engine.run_for(0.35);
            EXPECT_TRUE(h.running());
            // Entries at 0, 0.1, 0.2 and 0.3 s; running to 0.35 keeps the count clear of a tick
            // boundary.
            EXPECT_EQ(events.size(), 4u);
        } else {
            // Checked before time moves on: a stop from outside takes effect at once, not at the
            // next wait.
            EXPECT_FALSE(h.running());
            engine.run_for(0.35);
            EXPECT_EQ(events.size(), 1u);
        }
    }
}

TEST_F(Sequences, StopAllFromInsideASequenceSparesTheOneThatAsks) {
    owner->start_sequence(ticker("other", 0.1));
    // Has no captures and takes references instead: a coroutine lambda's captures live in the
    // lambda object, while its parameters are kept in the coroutine's own frame.
    auto killer = [](Probe& p, std::vector<std::string>& ev) -> Sequence {
        co_await wait_seconds(0.25);
        p.stop_all_sequences();
        ev.push_back("still here");
        co_await wait_seconds(0.1);
        ev.push_back("and later");
    };
    owner->start_sequence(killer(*owner, events));
    engine.run_for(0.6);
    // The ticker writes at 0, 0.1 and 0.2 s and is stopped at 0.25, so "other3" never appears. The
    // caller goes on to write its last entry at 0.35.
    EXPECT_EQ(events, (std::vector<std::string>{"other0", "other1", "other2", "still here", "and later"}));
}

TEST_F(Sequences, DeactivatingItsOwnObjectEndsTheRunningSequenceAtItsNextWait) {
    auto closer = [](GameObject& o, std::vector<std::string>& ev) -> Sequence {
        co_await wait_seconds(0.1);
        o.set_active(false);
        ev.push_back("the rest of the step still runs");
        // The deactivation takes hold here: the code after set_active ran on, but this wait is
        // never resumed, although 0.5 s is ample for it.
        co_await wait_seconds(0.1);
        ev.push_back("never");
    };
    owner->start_sequence(closer(*obj, events));
    engine.run_for(0.5);
    EXPECT_EQ(events, std::vector<std::string>{"the rest of the step still runs"});
}

TEST_F(Sequences, GameTimeWaitsStallAtTimeScaleZeroRealTimeWaitsDoNot) {
    owner->start_sequence(ticker("g", 0.5));
    owner->start_sequence(real_ticker("r", 0.5));
    engine.set_time_scale(0);
    engine.run_for(1.0);
    // run_for counts real seconds, so one second passes even at scale 0: the real ticker fires at
    // 0.5 and 1.0, the game one not at all.
    EXPECT_EQ(events, (std::vector<std::string>{"g0", "r0", "r1", "r2"}));
    engine.set_time_scale(1);
    engine.run_for(0.5);
    EXPECT_EQ(events.back(), "r3");
    // The game wait kept its full 0.5 s through the stall and ends only after half a second at
    // scale 1.
    EXPECT_EQ(std::count(events.begin(), events.end(), "g1"), 1);
}

TEST_F(Sequences, EveryKindOfWait) {
    AsyncLoad load;
    engine.scenes().add(7, "Next", [](Scene& s) { s.create_object("N"); });
    auto all = [&]() -> Sequence {
        events.push_back("start@" + std::to_string(engine.frame()));
        co_await next_frame();
        events.push_back("next frame@" + std::to_string(engine.frame()));
        co_await end_of_frame();
        events.push_back("end of frame@" + std::to_string(engine.frame()));
        co_await next_physics_step();
        events.push_back("physics step@" + std::to_string(engine.frame()));
        // This lambda is a local of the outer coroutine, so it lives in that frame and its
        // captures stay valid while the child is awaited.
        auto child = [&]() -> Sequence {
            co_await wait_seconds(0.1);
            events.push_back("child done");
        };
        co_await owner->start_sequence(child());
        events.push_back("after child");
    };
    engine.start_sequence(all());
    // Starting ran the body to its first wait without advancing the frame, so this is still the
    // number recorded by "start".
    const uint64_t f = engine.frame();
    engine.run_frames(12);
    const auto at = [&](const char* what, uint64_t frame) {
        return std::string(what) + "@" + std::to_string(frame);
    };
    ASSERT_GE(events.size(), 6u);
    EXPECT_EQ(events[0], at("start", f));
    EXPECT_EQ(events[1], at("next frame", f + 1));
    // Same frame as the entry before: the end-of-frame wait is reached during frame f + 1 and
    // completes within it.
    EXPECT_EQ(events[2], at("end of frame", f + 1));
    EXPECT_EQ(events[3], at("physics step", f + 2));
    EXPECT_EQ(events[4], "child done");
    EXPECT_EQ(events[5], "after child");
}

TEST_F(Sequences, StartingOnAnInactiveObjectIsRefusedWithALogLine) {
    obj->set_active(false);
    const SequenceHandle h = owner->start_sequence(ticker("t", 1), "loop");
    EXPECT_FALSE(h.running());
    // Calling ticker() only creates the sequence; its body has not begun, so a refused start
    // leaves no "t0" behind.
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(engine.log().error_count(), 1u);
    EXPECT_EQ(engine.log().lines().back().text,
              "sequence \"loop\" of Probe on \"Owner\" not started: the object is inactive");
}

TEST_F(Sequences, ByNameWithAnArgumentAndErrors) {
    const SequenceHandle h = owner->start_sequence("Wait", Value(0.2f));
    EXPECT_TRUE(h.running());
    engine.run_for(0.25);
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"p:create", "p:enable", "p:start", "p:wait begins", "p:wait ends"}));
    EXPECT_FALSE(owner->start_sequence("Nope").running());
    // The name exists but a string does not fit its argument. Together with the unknown name
    // above, this makes the two logged errors.
    EXPECT_FALSE(owner->start_sequence("Wait", Value("soon")).running());
    EXPECT_EQ(engine.log().error_count(), 2u);
}

TEST_F(Sequences, DueTimersResumeInTheOrderTheyBecameDue) {
    auto once = [&](std::string name, double s, bool real) -> Sequence {
        if (real)
            co_await wait_real_seconds(s);
        else
            co_await wait_seconds(s);
        events.push_back(name);
    };
    // One long frame in which all four become due: game time runs at half
    // the real pace.
    engine.set_time_scale(0.5f);
    // A frame of 0.5 real seconds advances game time by 0.25, which covers both game waits, 0.1
    // and 0.04.
    engine.set_frame_time(0.5);
    owner->start_sequence(once("game 0.1 (real 0.2)", 0.1, false));
    owner->start_sequence(once("real 0.15", 0.15, true));
    owner->start_sequence(once("real 0.1", 0.1, true));
    owner->start_sequence(once("game 0.04 (real 0.08)", 0.04, false));
    engine.step();
    // Order follows the due moment on the real scale, not the order of starting: 0.04 game seconds
    // at half pace is 0.08 real, ahead of 0.1 and 0.15, and 0.1 game is 0.2 real, which comes
    // last.
    EXPECT_EQ(events, (std::vector<std::string>{"game 0.04 (real 0.08)", "real 0.1", "real 0.15",
                                                "game 0.1 (real 0.2)"}));
}

TEST_F(Sequences, AWaitOfThreeTenthsEndsAfterEighteenFrames) {
    auto w = [&]() -> Sequence {
        co_await wait_seconds(0.3);
        events.push_back("done@" + std::to_string(engine.frame()));
    };
    const uint64_t f = engine.frame();
    owner->start_sequence(w());
    // 18 frames for 0.3 s means 1/60 s each. The match is exact, so rounding in summed frame times
    // must not push the end to a 19th frame.
    engine.run_frames(18);
    EXPECT_EQ(events, std::vector<std::string>{"done@" + std::to_string(f + 18)});
}

TEST_F(Sequences, AHandleAndAPendingWaitStayWithTheirOwnSequence) {
    auto once = [&](std::string name, double s) -> Sequence {
        co_await wait_seconds(s);
        events.push_back(name);
    };
    // The same slot, used again and again: stopped sequences whose 0.4 s
    // waits are still filed.
    std::vector<SequenceHandle> ended;
    for (int use = 0; use < 4; ++use) {
        const SequenceHandle h = owner->start_sequence(once("stopped " + std::to_string(use), 0.4), "loop");
        owner->stop_sequence(h);
        ended.push_back(h);
    }
    GameObject& other_obj = engine.active_scene()->create_object("Other");
    Probe& other = other_obj.add_component<Probe>();
    const SequenceHandle later = other.start_sequence(once("ten seconds", 10), "loop");
    // Stopping through an ended handle must do nothing, even if its slot now belongs to a newer
    // sequence.
    for (const auto& h : ended) {
        EXPECT_FALSE(h.running());
        engine.scheduler().stop(h);
    }
    // The other Probe's sequence has the same name; names are looked up per owner, so it goes on.
    owner->stop_sequence("loop");
    obj->set_active(false);
    EXPECT_TRUE(later.running()) << "nothing done to the ended ones or their owner reaches it";
    // Passes the 0.4 s at which the stopped waits would have ended, but stays well short of ten
    // seconds.
    engine.run_for(1.0);
    EXPECT_TRUE(events.empty()) << "a stopped sequence's wait wakes nobody";
    EXPECT_TRUE(later.running());
}

TEST_F(Sequences, AWaitTooLongForAnyClockNeverComesDue) {
    const double inf = std::numeric_limits<double>::infinity();
    const double max = std::numeric_limits<double>::max();
    for (double s : {7e16, 1e18, max, inf}) {
        SCOPED_TRACE(s);
        TearDown();
        events.clear();
        SetUp();
        // Captures s by reference, so the lambda and the loop variable must outlive every
        // resumption; both last through run_for below.
        auto waits = [&](bool real) -> Sequence {
            if (real)
                co_await wait_real_seconds(s);
            else
                co_await wait_seconds(s);
            events.push_back(real ? "real" : "game");
        };
        const SequenceHandle g = owner->start_sequence(waits(false));
        const SequenceHandle r = owner->start_sequence(waits(true));
        owner->invoke("Bump", s);
        // With no initial delay the first call happens during the run; only the repeat is out of
        // reach. The plain invoke above never fires, which leaves count at 1.
        owner->invoke_repeating("Bump", 0, s);
        engine.run_for(2.0);
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(owner->count, 1) << "the repeating call ran once, its next time never comes";
        EXPECT_TRUE(g.running());
        EXPECT_TRUE(r.running());
        // An unreachable due time leaves the call pending; it is not dropped or treated as an
        // error.
        EXPECT_TRUE(owner->is_invoking("Bump"));
    }
}

TEST_F(Sequences, ADelayedCallOfAnOperationThatNeedsAnArgumentIsRefusedWhenAskedFor) {
    owner->invoke("Add", 0.1);
    EXPECT_FALSE(owner->is_invoking("Add"));
    ASSERT_EQ(engine.log().error_count(), 1u);
    EXPECT_EQ(engine.log().lines().back().text,
              "delayed call of Probe on \"Owner\": operation \"Add\" of Probe needs a int argument");
    // Runs past the 0.1 s delay to show that nothing was queued: no second error and no call.
    engine.run_for(0.5);
    EXPECT_EQ(engine.log().error_count(), 1u);
    EXPECT_EQ(owner->count, 0);
}

}  // namespace

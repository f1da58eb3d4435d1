// The screen fade: its queue of steps, the cover's opacity, and a queue
// that outlives the sequence it runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/packages/fade/ScreenFade.h"
#include "platform/reflect/Path.h"
#include "platform/ui/ControlGroup.h"
#include "support/EngineFixture.h"

namespace uw::testing {
namespace {

// A vehicle's hand-over sequences, writing when each begins and ends.
class Rider : public Component {
    UW_COMPONENT(Rider)
public:
    // Must be set before a sequence runs, because note() uses it unchecked.
    std::vector<std::string>* journal = nullptr;
    // A coroutine: its body runs up to the wait, then goes on 0.3 s later, so the two notes mark
    // the span the fade has to wait for.
    Sequence In() {
        note("In begins");
        co_await wait_seconds(0.3);
        note("In ends");
    }
    // Two waits in a row make 0.8 s, so the queue has to follow a sequence through more than one
    // pause.
    Sequence Out() {
        note("Out begins");
        co_await wait_seconds(0.3);
        co_await wait_seconds(0.5);
        note("Out ends");
    }
    // Far longer than the tests that use it run, so it ends only by being cut off.
    Sequence Long() {
        note("Long begins");
        co_await wait_seconds(5);
        note("Long ends");
    }

private:
    // Adds the engine time to the note, giving entries such as "In begins 0.2" that check order
    // and timing together.
    void note(const std::string& what) {
        journal->push_back(what + " " + format_float(float(engine().time())));
    }
};
// The names registered here are what run() and stop_sequence() look the sequences up by.
UW_DESCRIBE(Rider, Component) { d.seq("In", &Rider::In).seq("Out", &Rider::Out).seq("Long", &Rider::Long); }

class ScreenFadeTest : public EngineTest {
public:
    std::vector<std::string> journal;
    ScreenFade* fade = nullptr;
    ControlGroup* cover = nullptr;
    Rider* car = nullptr;

    // Also called directly by a test that needs a fresh scene for each of its cases; the pointers
    // then refer to the new scene.
    void SetUp() override {
        run([&](Scene& s) {
            GameObject& canvas = s.create_object("Canvas");
            GameObject& overlay = s.create_object("Fade", &canvas);
            cover = &overlay.add_component<ControlGroup>();
            cover->set_alpha(0);
            fade = &overlay.add_component<ScreenFade>();
            fade->cover = cover;
            car = &s.create_object("Car").add_component<Rider>();
            car->journal = &journal;
        });
    }
    // Steps to the frame `n` frames of 1/60 s after the start.
    void to_frame(int n) { engine.run_frames(n - static_cast<int>(engine.frame())); }
};

TEST_F(ScreenFadeTest, InThenTheSequenceThenOutOneAfterAnother) {
    fade->fade_in(0.2f);
    fade->run(*car, "In");
    fade->fade_out(0.3f);
    // At 60 frames a second the fade in takes frames 0 to 12, the sequence 12 to 30 and the fade
    // out 30 to 48. Frames 6 and 39 are the midpoints of the two fades. Rows must stay in rising
    // order, because to_frame() can only step forward.
    const struct {
        int frame;
        float opacity;
        ScreenFade::Step step;
    } timeline[] = {
        {0, 0, ScreenFade::Step::Cover},    {6, 0.5f, ScreenFade::Step::Cover},
        {12, 1, ScreenFade::Step::Run},     {29, 1, ScreenFade::Step::Run},
        {30, 1, ScreenFade::Step::Uncover}, {39, 0.5f, ScreenFade::Step::Uncover},
        {48, 0, ScreenFade::Step::None},
    };
    for (auto t : timeline) {
        to_frame(t.frame);
        EXPECT_NEAR(fade->opacity(), t.opacity, 1e-4) << t.frame;
        EXPECT_NEAR(cover->alpha(), t.opacity, 1e-4) << t.frame;
        EXPECT_EQ(fade->current_step(), t.step) << t.frame;
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"In begins 0.2", "In ends 0.5"}));
    EXPECT_FALSE(fade->busy());
}

TEST_F(ScreenFadeTest, ASecondHandOverWaitsForTheFirst) {
    fade->fade_in(0.2f);
    fade->run(*car, "In");
    fade->fade_out(0.3f);
    // Frame 18 is 0.3 s, while In runs from 0.2 to 0.5 s.
    to_frame(18);  // the player asks to get out while getting in
    fade->fade_in(0.2f);
    fade->run(*car, "Out");
    fade->fade_out(1.0f);
    // The first fade out and the three new steps; the sequence now running is not counted.
    EXPECT_EQ(fade->waiting_steps(), 4u);
    // Frame 54 is 0.9 s, and the second fade in lasts from 0.8 to 1.0 s.
    to_frame(54);  // the first fade out is over at 0.8 s; the second fade in is half way
    EXPECT_NEAR(fade->opacity(), 0.5f, 1e-4);
    // Frame 138 is 2.3 s, midway through the fade out from 1.8 to 2.8 s.
    to_frame(138);  // Out ended at 1.8 s; half of the last second
    EXPECT_NEAR(fade->opacity(), 0.5f, 1e-4);
    to_frame(168);
    EXPECT_FALSE(fade->busy());
    EXPECT_FLOAT_EQ(fade->opacity(), 0);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"In begins 0.2", "In ends 0.5", "Out begins 1", "Out ends 1.8"}));
}

TEST_F(ScreenFadeTest, TheQueueGoesOnWhenItsSequenceEndsEarly) {
    // Four ways for a sequence to end without reaching its last line. A queue that waited for a
    // normal finish would leave the screen covered.
    const struct {
        const char* how;
        void (*end)(Rider&);
    } ways[] = {
        {"stopped by name", [](Rider& r) { r.stop_sequence("Long"); }},
        {"all stopped", [](Rider& r) { r.stop_all_sequences(); }},
        {"owner deactivated", [](Rider& r) { r.game_object().set_active(false); }},
        {"owner destroyed", [](Rider& r) { Engine::current().destroy_now(r); }},
    };
    for (auto w : ways) {
        // The cases deactivate or destroy the car, so the next one cannot reuse its scene.
        SetUp();
        fade->fade_in(0.2f);
        fade->run(*car, "Long");
        fade->fade_out(0.3f);
        // 0.4 s: the fade in is over and Long is 0.2 s into its 5 s.
        engine.run_frames(24);
        ASSERT_EQ(fade->current_step(), ScreenFade::Step::Run) << w.how;
        w.end(*car);
        // A single frame has to be enough for the queue to notice the end and move on.
        engine.run_frames(1);
        EXPECT_EQ(fade->current_step(), ScreenFade::Step::Uncover) << w.how;
        engine.run_frames(18);
        EXPECT_FALSE(fade->busy()) << w.how;
        EXPECT_FLOAT_EQ(fade->opacity(), 0) << w.how;
    }
}

TEST_F(ScreenFadeTest, AStepWhoseOwnerIsGoneIsPassedOver) {
    Rider* other = nullptr;
    fade->fade_in(0.2f);
    {
        GameObject& o = engine.active_scene()->create_object("Bike");
        other = &o.add_component<Rider>();
        other->journal = &journal;
        // Passes a sequence already made instead of a name. Its body has not begun at this point,
        // which is why the journal can stay empty.
        fade->run(*other, other->Long());
        fade->fade_out(0.3f);
        engine.destroy(o);
    }
    // Exactly the length of the fade in: the dead step takes no frame of its own, so the fade out
    // is current at once.
    engine.run_frames(12);
    EXPECT_EQ(fade->current_step(), ScreenFade::Step::Uncover);
    engine.run_frames(18);
    EXPECT_FALSE(fade->busy());
    EXPECT_TRUE(journal.empty());  // the sequence made for it never began
}

TEST_F(ScreenFadeTest, DeactivatedMidFadeItHoldsItsCoverAndGoesOnWhenBack) {
    fade->fade_in(0.2f);
    fade->run(*car, "In");
    fade->fade_out(0.3f);
    engine.run_frames(6);
    fade->game_object().set_active(false);
    // Longer than the rest of the fade in and the whole of In, so a queue that kept running would
    // have moved on.
    engine.run_frames(30);
    EXPECT_NEAR(fade->opacity(), 0.5f, 1e-4);
    EXPECT_TRUE(fade->busy());
    fade->game_object().set_active(true);  // the interrupted fade is dropped
    EXPECT_EQ(fade->current_step(), ScreenFade::Step::Run);
    // 18 frames for In and 18 for the fade out; no time is spent on finishing the dropped fade.
    engine.run_frames(18 + 18);
    EXPECT_FALSE(fade->busy());
    EXPECT_FLOAT_EQ(fade->opacity(), 0);
}

TEST_F(ScreenFadeTest, OneFadePerSceneMadeWhenNoneIsThere) {
    EXPECT_EQ(ScreenFade::instance(), fade);
    // The new scene has no fade of its own, so the next call to instance() has to make one. The
    // fixture's pointers belong to the earlier scene and are not used from here on.
    run([](Scene& s) { s.create_object("Nothing"); }, 4);
    ScreenFade* made = ScreenFade::instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->game_object().path(), "ScreenFade");
    // A second call returns the one just made rather than adding another.
    EXPECT_EQ(ScreenFade::instance(), made);
    // Driven by name, as a scene's binding or a scenario would.
    EXPECT_EQ(engine.call_operation(*made, "FadeIn", Value(0.5f)), "");
    // 15 frames are 0.25 s, half of the fade asked for.
    engine.run_frames(15);
    Place p;
    // An empty text means the path was found. It is asserted because p is read straight
    // afterwards.
    ASSERT_EQ(resolve_path(made, made->type(), ".opacity", p), "");
    EXPECT_NEAR(p.get().as_float(), 0.5f, 1e-4);
}

}  // namespace
}  // namespace uw::testing

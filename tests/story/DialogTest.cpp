// The story dialog panel on a small mission scene: typing, Next, the end
// notification and its listeners, the pausing panel, the once-per-run
// switch to story 2, the closing scene's story, and the typewriter text.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "story/LastScene.h"
#include "story/StoryFixture.h"
#include "story/TypeWriterEffect.h"

namespace {

using uw::GameObject;
using uw::Scene;

// Hears every story end, and may do something when it does.
class EndListener : public uw::Component {
    UW_COMPONENT(EndListener)
public:
    int heard = 0;
    // Runs inside the notification itself, after the count has gone up, so a test can change who
    // is subscribed while the end is still being told. Left empty, the listener only counts.
    std::function<void()> then;

    void Heard() {
        ++heard;
        if (then) then();
    }
    // Subscription follows the enabled state, so a test takes a listener off or puts it on with
    // set_enabled. The name passed here must be the one the description below gives to the method.
    void on_enable() override { myDialogSystem::DialogEnded.subscribe(*this, "Heard"); }
    void on_disable() override { myDialogSystem::DialogEnded.unsubscribe(*this, "Heard"); }
};
UW_DESCRIBE(EndListener, uw::Component) { d.op("Heard", &EndListener::Heard); }

class Dialog : public StoryTest {
protected:
    // Refers to the panel's live text, so each check reads what is on screen at that moment.
    const std::string& shown() const { return story->DialogText->text; }
    // Opens `number` and runs until its first line begins to type.
    void open(int32_t number) {
        // The wait is in game time, which stands still at time scale 0. A test that stops the game
        // beforehand must call StoryToShow itself and pass time with run_real, or run_until would
        // not return.
        story->StoryToShow(number);
        run_until(engine.time() + 0.5);
    }
    // Passes every line, then the end.
    void read_through() {
        while (!story->storyEnded) story->btnNext();
    }

    // Set by the scene builder handed to start. A test that starts several scenes must set it
    // again in each, since every start builds its own panel.
    myDialogSystem* story = nullptr;
};

// Times are checked one 0.01 s frame before and exactly at each boundary: 0.49 and 0.5 s for the
// first line, 0.99 and 1 s for the closing.
TEST_F(Dialog, AThreeLineStoryTypesItsLinesAndClosesASecondAfterItsEnd) {
    EndListener* listener = nullptr;
    start([&](Scene& s) {
        // The story under test is number 1, so showing "Go." proves that the number picks the
        // story and that the panel doesn't simply play its first one.
        story = &panel(s, "StoryPanel", {{"unused"}, {"Go.", "Now", "Run!"}});
        listener = &s.create_object("Listener").add_component<EndListener>();
    });
    const double opened = engine.time();
    story->StoryToShow(1);
    EXPECT_EQ(game().storyNo, 1);
    run_until(opened + 0.49);
    EXPECT_EQ(shown(), "") << "nothing before the first line is shown, 0.5 s after opening";
    run_until(opened + 0.5);

    // The number in the log is the line being left: the Next that brings up "Now" logs 0, the one
    // that brings up "Run!" logs 1. "Go." comes up without a Next and so has nothing to look for.
    const struct {
        const char* line;
        const char* logged;  // by the Next that moves on to it
    } lines[] = {{"Go.", nullptr}, {"Now", "Else storyline: 0"}, {"Run!", "Else storyline: 1"}};
    for (const auto& l : lines) {
        if (l.logged) {
            story->btnNext();
            EXPECT_TRUE(logged(l.logged)) << l.line;
            EXPECT_EQ(shown(), "") << "the screen is cleared for " << l.line;
        }
        const std::string line = l.line;
        // The first character takes its 0.1 s too: "Go." reads "G" after 0.1 s, "Go" after 0.2 s
        // and "Go." after 0.3 s. Cutting by bytes is enough because these lines are plain ASCII.
        for (size_t typed = 1; typed <= line.size(); ++typed) {
            run_real(0.1);  // a character every 0.1 s
            EXPECT_EQ(shown(), line.substr(0, typed));
        }
        run_real(1);
        EXPECT_EQ(shown(), line) << "a typed line waits for Next";
    }
    EXPECT_EQ(listener->heard, 0);

    story->btnNext();
    EXPECT_TRUE(logged("storylineDialogEnd: 2"));
    EXPECT_EQ(listener->heard, 1) << "the listeners hear of the end at once";
    EXPECT_TRUE(story->storyEnded);
    EXPECT_TRUE(logged("mai yahan hun"));
    run_real(0.99);
    EXPECT_TRUE(story->game_object().active_self());
    EXPECT_EQ(count_logged("here"), 0u);
    run_real(0.01);
    EXPECT_FALSE(story->game_object().active_self()) << "closed 1 s after the end";
    EXPECT_EQ(count_logged("here"), 2u);
    EXPECT_EQ(listener->heard, 1);
    // The streamed part is evaluated only when the expectation fails, so front() isn't called on
    // an empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// The same one-line story runs under three names. "InstructionDialog" differs from the pausing
// name only by its last character, which shows that the whole name has to match.
TEST_F(Dialog, OnlyThePanelNamedInstructionDialog2StopsTheGameFromItsFirstLineUntilASecondAfterItsEnd) {
    for (const char* name : {"InstructionDialog2", "InstructionDialog", "StoryPanel"}) {
        const bool pauses = std::string(name) == myDialogSystem::kPausingPanel;
        start([&](Scene& s) { story = &panel(s, name, {{"Hi."}}); });
        story->StoryToShow(0);
        run_until(engine.time() + 0.49);
        EXPECT_EQ(engine.time_scale(), 1) << name << ": the game goes on until the first line";
        // One more frame brings the first line and, on the pausing panel, stops game time. From
        // here on the test moves with run_real, because run_until would wait for a clock that
        // stands still.
        run_until(engine.time() + 0.01);
        EXPECT_EQ(engine.time_scale(), pauses ? 0 : 1) << name << " at its first line";

        const double game_time = engine.time();
        run_real(0.3);
        EXPECT_EQ(shown(), "Hi.") << name << ": the typing runs in real time";
        // Exact comparison of doubles is right here: a stopped clock keeps the very same value,
        // while a running one has moved on by about 0.3 s.
        EXPECT_EQ(engine.time() == game_time, pauses) << name;
        story->btnNext();
        run_real(0.99);
        EXPECT_EQ(engine.time_scale(), pauses ? 0 : 1) << name << " while it closes";
        run_real(0.01);
        EXPECT_EQ(engine.time_scale(), 1) << name << " once closed";
        EXPECT_FALSE(story->game_object().active_self()) << name;
    }
}

TEST_F(Dialog, APausingStoryOpenedOnTheWayOutOfTheMissionLeavesTheGameGoing) {
    start([&](Scene& s) { story = &panel(s, myDialogSystem::kPausingPanel, {{"Hi."}}); });
    // Loading must outlast the 0.6 s this test runs, so that the mission scene and its panel are
    // still there when the checks are made.
    engine.set_load_time(5);  // the main menu is still loading when the story shows
    manager->MainMenu();
    open(0);
    EXPECT_EQ(engine.time_scale(), 1);
    run_real(0.1);
    EXPECT_EQ(shown(), "H") << "the story itself still shows";
}

TEST_F(Dialog, AStoryOpenedWhileTheGameIsStoppedShowsOnlyOnceItGoesOn) {
    start([&](Scene& s) { story = &panel(s, "StoryPanel", {{"Hi."}}); });
    manager->PauseGame();
    // Opened directly and not through open(), whose game-time wait couldn't finish while the game
    // is paused. The five real seconds that follow must not count towards the 0.5 s before the
    // first line.
    story->StoryToShow(0);
    run_real(5);
    EXPECT_EQ(shown(), "");
    // Read through the component's description. A zero tells that the line hasn't even been
    // loaded, which the empty text alone wouldn't show.
    EXPECT_EQ(story->type().find_field("charectorLen")->getter(story).as_int(), 0) << "no line taken yet";
    manager->ResumeGame();
    run_until(engine.time() + 0.49);
    EXPECT_EQ(shown(), "");
    run_until(engine.time() + 0.01);
    run_real(0.1);
    EXPECT_EQ(shown(), "H");
}

// Next doesn't stop the run that is typing; it adds a second one, and both put characters of the
// new line on the same screen. Capitals against small letters would reveal any character left over
// from the old line.
TEST_F(Dialog, NextWhileALineTypesStartsTheNextLineAndBothRunsFillItTwiceAsFast) {
    start([&](Scene& s) { story = &panel(s, "StoryPanel", {{"abcdefghij", "ABCDEFGHIJ"}}); });
    open(0);
    // A quarter second falls between two ticks, so the runs then alternate. After Next the old run
    // types at 0.05, 0.15, 0.25, 0.35 and 0.45 s, the new one at 0.1, 0.2, 0.3, 0.4 and 0.5 s.
    // That makes nine characters at 0.49 s and the tenth at 0.5 s.
    run_real(0.25);
    EXPECT_EQ(shown(), "ab");
    story->btnNext();
    run_real(0.49);
    EXPECT_EQ(shown(), "ABCDEFGHI");
    run_real(0.01);
    EXPECT_EQ(shown(), "ABCDEFGHIJ") << "ten characters in 0.5 s, each once and in order";
    run_real(1);
    EXPECT_EQ(shown(), "ABCDEFGHIJ") << "both runs end with the line";
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(Dialog, LinesTypeWholeCharacters) {
    // In UTF-8 "née" is four bytes but three steps, and "日本" six bytes but two. The last text is
    // written as two literals because a hex escape takes in all hex digits that follow it, and "b"
    // is one.
    const struct {
        const char* line;
        std::vector<std::string> steps;
    } cases[] = {
        {"née", {"n", "né", "née"}},
        {"日本", {"日", "日本"}},
        {"a\xff"
         "b",
         {"a", "a\xff",
          "a\xff"
          "b"}},  // a stray byte is a character of its own
    };
    for (const auto& c : cases) {
        start([&](Scene& s) { story = &panel(s, "StoryPanel", {{c.line}}); });
        open(0);
        for (const std::string& step : c.steps) {
            run_real(0.1);
            EXPECT_EQ(shown(), step) << c.line;
        }
        // The length field counts characters, not bytes: 3 for "née", 2 for "日本".
        EXPECT_EQ(story->type().find_field("charectorLen")->getter(story).as_int(),
                  static_cast<int32_t>(c.steps.size()))
            << c.line;
    }
}

TEST_F(Dialog, TheEndGoesOutOnceEvenWithNextTappedAgainWhileThePanelCloses) {
    EndListener* listener = nullptr;
    start([&](Scene& s) {
        story = &panel(s, "StoryPanel", {{"Hi."}});
        listener = &s.create_object("Listener").add_component<EndListener>();
    });
    open(0);
    story->btnNext();
    // Half way through the closing second the panel is still on, so these further taps do reach
    // it. They must neither repeat the end's log lines nor tell the listeners again.
    run_real(0.5);
    story->btnNext();
    story->btnNext();
    EXPECT_EQ(listener->heard, 1);
    EXPECT_EQ(count_logged("storylineDialogEnd: 0"), 1u);
    EXPECT_EQ(count_logged("mai yahan hun"), 1u);
}

TEST_F(Dialog, ListenersMayLeaveOrJoinWhileTheEndIsBeingTold) {
    EndListener *a = nullptr, *b = nullptr, *c = nullptr, *late = nullptr;
    start([&](Scene& s) {
        story = &panel(s, "StoryPanel", {{"Hi."}});
        auto listener = [&](const char* name) -> EndListener& {
            return s.create_object(name).add_component<EndListener>();
        };
        a = &listener("A");
        b = &listener("B");
        c = &listener("C");
        late = &listener("Late");
        // Switched off before the scene runs, so it isn't subscribed when the first end goes out.
        late->set_enabled(false);
    });
    a->then = [&] {
        a->set_enabled(false);  // leaves, and takes B (still to hear) with it
        b->set_enabled(false);
    };
    // Runs at the second end as well, but by then Late is already enabled, so it isn't subscribed
    // twice and hears that end once.
    c->then = [&] { late->set_enabled(true); };

    open(0);
    read_through();
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(b->heard, 0) << "taken off before its turn";
    EXPECT_EQ(c->heard, 1);
    EXPECT_EQ(late->heard, 0) << "joined during this end: hears the next";

    // Gives the panel its second to close. Closing switches its object off, which is why it is
    // switched on again before the next story.
    run_real(1);
    story->game_object().set_active(true);
    open(0);
    read_through();
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(b->heard, 0);
    EXPECT_EQ(c->heard, 2);
    EXPECT_EQ(late->heard, 1);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// The second mission opens story 1 and expects 1 afterwards: the number is left as opened, since
// the switch to 2 was used up by the first closing.
TEST_F(Dialog, TheFriendsZoneSwitchesTheStoryTo2AtTheFirstClosingOfTheRunOnly) {
    const struct {
        bool friend_done;
        int32_t after_first, after_second;
    } cases[] = {{true, 2, 1}, {false, 0, 1}};
    for (const auto& c : cases) {
        // Each case stands for a new run, so the static flag, the singletons and the stored values
        // are cleared first. The two missions inside a case have no such reset between them, which
        // lets the flag carry over.
        reset_statics();
        store.delete_all();
        if (c.friend_done) store.set_int("isFriendDone", 100);
        start([&](Scene& s) { story = &panel(s, "StoryPanel", {{"Hi."}, {"Again."}}); });
        open(0);
        read_through();
        run_real(1);
        EXPECT_EQ(game().storyNo, c.after_first) << "friend done: " << c.friend_done;
        EXPECT_EQ(myDialogSystem::isSkipDone, c.friend_done);

        // A mission later in the same run.
        start([&](Scene& s) { story = &panel(s, "StoryPanel", {{"Hi."}, {"Again."}}); });
        open(1);
        read_through();
        run_real(1);
        EXPECT_EQ(game().storyNo, c.after_second) << "friend done: " << c.friend_done;
    }
}

TEST_F(Dialog, AStoryThePanelDoesNotHaveShowsNothingAndNextClosesIt) {
    start([&](Scene& s) { story = &panel(s, "StoryPanel", {{"Hi."}, {}}); });
    // Number 7 lies past the end of the list, 1 exists but has no lines, and -1 is below the
    // start. Each logs a single error, and one Next is enough to end it.
    for (const int32_t number : {7, 1, -1}) {
        // Clearing the log keeps the error count to this number alone. The panel is switched on
        // again because the pass before closed it.
        engine.log().clear();
        story->game_object().set_active(true);
        open(number);
        run_real(0.5);
        EXPECT_EQ(shown(), "") << "story " << number;
        ASSERT_EQ(errors().size(), 1u) << "story " << number;
        story->btnNext();
        EXPECT_TRUE(story->storyEnded) << "story " << number;
        run_real(1);
        EXPECT_FALSE(story->game_object().active_self()) << "story " << number;
    }
}

TEST_F(Dialog, TheClosingSceneOpensStory0InItsPanel2Point5SecondsAfterItComesOn) {
    GameObject* closing = nullptr;
    start([&](Scene& s) {
        closing = &hidden(s, "Closing");
        // Inactive itself, under an inactive parent. Switching on the closing scene alone wouldn't
        // show it; the panel has to be activated as well before its story can run.
        story = &panel(s, "ClosingPanel", {{"Take the city."}}, closing, false);
        closing->add_component<LastScene>().Dialogs = story->game_object();
    });
    const double on = engine.time();
    closing->set_active(true);
    run_until(on + 2.49);
    EXPECT_FALSE(story->game_object().active_self());
    run_until(on + 2.5);
    EXPECT_TRUE(story->is_active_and_enabled()) << "an inactive panel is shown before its story opens";
    EXPECT_EQ(game().storyNo, 0);
    // The opening at 2.5 s is followed by the usual 0.5 s before the first line, so typing starts
    // at 3 s and "T" is there at 3.1 s.
    run_until(on + 3);
    run_real(0.1);
    EXPECT_EQ(shown(), "T");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(Dialog, TheTypewriterTypesItsTextInGameTimeAndStartsCleanEachTimeItIsEnabled) {
    TypeWriterEffect* writer = nullptr;
    uw::Text* text = nullptr;
    start([&](Scene& s) {
        // Created inactive so that the text is in place before the component is first enabled,
        // which is when it starts to type.
        GameObject& o = hidden(s, "Caption");
        text = &o.add_component<uw::Text>();
        text->text = "old";
        writer = &o.add_component<TypeWriterEffect>();
        writer->mystring = "Hey";
    });
    writer->game_object().set_active(true);
    EXPECT_TRUE(logged("mystring: Hey"));
    EXPECT_EQ(text->text, "H");
    run_real(0.03);
    EXPECT_EQ(text->text, "He");
    engine.set_time_scale(0);
    run_real(1);
    EXPECT_EQ(text->text, "He") << "game time: nothing types while the game stands still";
    engine.set_time_scale(1);

    // Switched off in the middle of a word. If the old run lived on, its characters would mix with
    // those of the new one: "H" at once, "e" after 0.03 s, "y" after 0.06 s.
    writer->set_enabled(false);
    writer->set_enabled(true);
    EXPECT_EQ(text->text, "H") << "typed again from the start";
    run_real(0.06);
    EXPECT_EQ(text->text, "Hey") << "the run from before is not typing into this one";
    run_real(1);
    EXPECT_EQ(text->text, "Hey");
    writer->ShowText();
    EXPECT_EQ(text->text, "H");
    // One log line for each start: the first enabling, the second, and the direct call.
    EXPECT_EQ(count_logged("mystring: Hey"), 3u);
}

}  // namespace

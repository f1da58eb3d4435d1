/*
 * Checks how missions are unlocked, chosen and brought into focus on the selection screen. The
 * unlocked count is saved in the preferences, and LevelSelect turns it into open and locked
 * buttons when the scene starts or when LevelStatus is called. Choosing a mission saves it at once
 * and loads the next scene after a second's delay. The carousel test joins the parts: the scroll
 * moves the buttons, the focus area marks one as large and sets the current level, and Scale eases
 * the sizes frame by frame.
 */
#include <string>
#include <vector>

#include "frontend/LevelSelect.h"
#include "frontend/Scale.h"
#include "platform/ui/Button.h"
#include "platform/ui/HorizontalScroll.h"
#include "platform/ui/Image.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "support/FrontendScenes.h"
#include "support/GameFixture.h"

namespace {

class MissionSelect : public uw::testing::GameTest {
protected:
    // Builds a bare selection scene. What it reads from the preferences has to be set before the
    // call, because the buttons take their state as the scene starts.
    LevelSelect& make(int buttons, bool locked) {
        LevelSelect* made = nullptr;
        run(
            [&](uw::Scene& s) {
                auto& ls = s.create_object("LevelSelect").add_component<LevelSelect>();
                ls.Locked = locked;
                for (int k = 1; k <= buttons; ++k) {
                    auto& o = s.create_object("Level" + std::to_string(k));
                    // The lock is the first child of its button, which states() relies on. It
                    // starts hidden, so a lock that shows was switched on by LevelSelect.
                    auto& lock = s.create_object("Lock", &o);
                    lock.add_component<uw::Image>();
                    lock.set_active(false);
                    ls.LevelButtons.emplace_back(o.add_component<uw::Button>());
                }
                made = &ls;
            },
            scene_index::kLevelSelection);
        return *made;
    }
    // "o" for an open button, "x" for a locked one with its lock showing.
    static std::string states(const LevelSelect& ls) {
        std::string out;
        for (const auto& b : ls.LevelButtons) {
            const bool lock_shown = b->game_object().child(0)->active_self();
            // A button and its lock must agree. If just one of them changed, the result is "?",
            // which matches no expected string.
            out += b->interactable && !lock_shown ? 'o' : !b->interactable && lock_shown ? 'x' : '?';
        }
        return out;
    }
};

TEST_F(MissionSelect, ButtonsOpenUpToTheUnlockedCount) {
    struct Case {
        int unlocked;
        bool locked;
        int buttons;
        const char* expected;
    };
    // With 3 unlocked of 10, the first three are open and seven locked. A count of 12 opens all
    // ten without running past the list, and 0 locks even the first.
    const Case cases[] = {
        {1, true, 10, "oxxxxxxxxx"},   // a new profile
        {3, true, 10, "oooxxxxxxx"},   //
        {1, false, 10, "oooooooooo"},  // Locked false: nothing is ever locked
        {12, true, 10, "oooooooooo"},  // more unlocked than buttons
        {0, true, 3, "xxx"},           //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("unlocked " + std::to_string(c.unlocked) + (c.locked ? ", Locked" : ", not Locked"));
        Preferences::Instance().set_LevelUnlock(c.unlocked);
        LevelSelect& ls = make(c.buttons, c.locked);
        EXPECT_EQ(states(ls), c.expected);
    }
}

TEST_F(MissionSelect, ARefreshReopensWhatIsNowUnlocked) {
    LevelSelect& ls = make(5, true);
    EXPECT_EQ(states(ls), "oxxxx");
    Preferences::Instance().set_LevelUnlock(4);
    // Has to undo the lock as well as set the button: levels 2 to 4 were drawn locked and must now
    // read "o".
    ls.LevelStatus();
    EXPECT_EQ(states(ls), "oooox");
}

// Times 0.95 s and 1.05 s bracket the one-second delay, so both an early and a late load fail.
TEST_F(MissionSelect, ChoosingAMissionRecordsItAndLoadsVehicleSelectionASecondLater) {
    LevelSelect& ls = make(10, true);
    auto& panel = ls.game_object().scene().create_object("Loading");
    panel.set_active(false);
    ls.Load_Screen = panel;
    const double t0 = engine.time();
    ls.PlayLevel(3);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 3);
    EXPECT_EQ(store.get_int("level"), 3) << "the profile is saved at once";
    run_until(t0 + 0.95);
    EXPECT_EQ(ls.loading(), nullptr);
    EXPECT_FALSE(panel.active_self());
    run_until(t0 + 1.05);
    ASSERT_NE(ls.loading(), nullptr);
    // This 3 is the build index of the vehicle selection scene. It equals the chosen mission by
    // coincidence.
    EXPECT_EQ(ls.loading()->build_index(), 3);
    EXPECT_TRUE(panel.active_self());
    EXPECT_TRUE(ads().big_banner_shown());
    EXPECT_FALSE(ads().banner_shown());
    // Loading starts about a second in and takes load_time(), so by now the new scene is active
    // with a little to spare.
    run_until(t0 + 1.05 + engine.load_time() + 0.1);
    EXPECT_EQ(engine.active_scene_index(), 3);
}

// The step covers frame time times speed of the remaining gap, capped at the whole gap. Uncapped,
// 0.75 s at speed 2 would go 1.5 times the way and reach 1.75 instead of 1.5.
TEST(ScaleRule, EasesTowardTheTargetAtFrameTimeTimesSpeed) {
    const uw::Vec3 one{1, 1, 1};
    EXPECT_EQ(Scale::target_scale(2, true), (uw::Vec3{1.5f, 1.5f, 1}));
    EXPECT_EQ(Scale::target_scale(2, false), one);
    EXPECT_EQ(Scale::target_scale(3, true), (uw::Vec3{0.067f, 0.34f, 1}));
    EXPECT_EQ(Scale::target_scale(3, false), (uw::Vec3{0.04f, 0.2f, 1}));
    // A tenth of a second at speed 2 covers a fifth of the way.
    EXPECT_TRUE(uw::near(Scale::step_toward(one, {1.5f, 1.5f, 1}, 0.1f, 2), {1.1f, 1.1f, 1}));
    // A fifth of what is left, not of the first distance: the gap is 0.4, so the step is 0.08 and
    // gives 1.18.
    EXPECT_TRUE(uw::near(Scale::step_toward({1.1f, 1.1f, 1}, {1.5f, 1.5f, 1}, 0.1f, 2), {1.18f, 1.18f, 1}));
    // A long frame lands on the target and never overshoots it.
    EXPECT_EQ(Scale::step_toward(one, {1.5f, 1.5f, 1}, 0.75f, 2), (uw::Vec3{1.5f, 1.5f, 1}));
    EXPECT_EQ(Scale::step_toward(one, {1.5f, 1.5f, 1}, 0, 2), one);
}

// The carousel: mission 1 starts in focus; stepping on brings mission 2
// into the focus area, which grows it and shrinks mission 1 back.
TEST_F(MissionSelect, TheButtonInTheFocusAreaGrowsAndShrinksBackWhenItLeaves) {
    Preferences::Instance().set_LevelUnlock(10);
    // A fixed frame of 0.1 s makes the sizes predictable: one step covers a fifth of the gap, from
    // 1 to 1.1.
    engine.set_frame_time(0.1);
    uw::Scene& s =
        run([](uw::Scene& scene) { uw::testing::mission_carousel(scene, 10); }, scene_index::kLevelSelection);
    uw::GameObject& first = *s.find_path("Canvas/Carousel/Strip/Level1");
    uw::GameObject& second = *s.find_path("Canvas/Carousel/Strip/Level2");
    auto* ls = s.find_first<LevelSelect>();
    engine.step();  // the focus area sees mission 1 at the end of the frame
    EXPECT_TRUE(first.get_component<Scale>()->is_large());
    EXPECT_EQ(ls->CurrentLevel, 1);
    // The focus was noticed at the end of the previous frame, so this is the first frame in which
    // the button grows.
    engine.step();
    EXPECT_TRUE(uw::near(first.transform().local_scale(), {1.1f, 1.1f, 1}));

    s.find_first<uw::HorizontalScroll>()->Next();
    run_until(engine.time() + 1);
    EXPECT_FALSE(first.get_component<Scale>()->is_large());
    EXPECT_TRUE(second.get_component<Scale>()->is_large());
    EXPECT_EQ(ls->CurrentLevel, 2);
    // Fifty more frames, each leaving four fifths of the gap, bring both sizes well within the
    // tolerance of 0.001.
    run_until(engine.time() + 5);
    EXPECT_TRUE(uw::near(first.transform().local_scale(), {1, 1, 1}, 1e-3f));
    EXPECT_TRUE(uw::near(second.transform().local_scale(), {1.5f, 1.5f, 1}, 1e-3f));
}

}  // namespace

#include <string>
#include <vector>

#include "frontend/AssetsLoadingScript.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/GameFixture.h"

namespace {

class Loading : public uw::testing::GameTest {
protected:
    AssetsLoadingScript& make(int texts) {
        AssetsLoadingScript* made = nullptr;
        run(
            [&](uw::Scene& s) {
                auto& shown = s.create_object("Text").add_component<uw::Text>();
                auto& bar = s.create_object("Bar").add_component<uw::Image>();
                auto& a = s.create_object("Loading").add_component<AssetsLoadingScript>();
                a.ShowText = shown;
                a.FillBar = bar;
                for (int k = 0; k < texts; ++k) a.Instructions.push_back("text " + std::to_string(k));
                made = &a;
            },
            scene_index::kLoading);
        return *made;
    }
};

// The bar gains 1/N every two seconds and is full at 2N s; each text
// stays two seconds, the last four; the menu loads at 2N + 2 s.
TEST_F(Loading, TheBarAndTheTextsKeepTimeForAnyNumberOfTexts) {
    for (int n : {1, 3, 5}) {
        SCOPED_TRACE("texts: " + std::to_string(n));
        AssetsLoadingScript& a = make(n);
        a.FillBar->set_fill_amount(1);
        const double t0 = engine.time();
        a.StartLoading();
        EXPECT_EQ(a.incrementvalue, 1.0f / static_cast<float>(n * 20));
        EXPECT_EQ(a.FillBar->fill_amount(), 0.0f);
        for (int k = 0; k < n; ++k) {
            run_until(t0 + 2.0 * k + 0.05);
            EXPECT_EQ(a.ShowText->text, "text " + std::to_string(k)) << "at " << 2 * k << " s";
            run_until(t0 + 2.0 * k + 1.95);
            EXPECT_EQ(a.ShowText->text, "text " + std::to_string(k)) << "just before " << 2 * (k + 1) << " s";
        }
        run_until(t0 + 2.0 * n - 0.05);
        EXPECT_LT(a.FillBar->fill_amount(), 1.0f);
        EXPECT_NEAR(a.FillBar->fill_amount(), 1.0f - 1.0f / static_cast<float>(n * 20), 1e-4f);
        run_until(t0 + 2.0 * n + 0.05);
        EXPECT_NEAR(a.FillBar->fill_amount(), 1.0f, 1e-5f);
        run_until(t0 + 2.0 * n + 1.95);
        EXPECT_EQ(engine.active_scene_index(), 0);
        EXPECT_EQ(a.FillBar->fill_amount(), 1.0f) << "ticks past full leave the bar full";
        run_until(t0 + 2.0 * n + 2.05);
        EXPECT_EQ(engine.active_scene_index(), 1);
    }
}

TEST_F(Loading, TheDisclaimerPausesOneSecondBeforeTheTexts) {
    AssetsLoadingScript& a = make(2);
    const double t0 = engine.time();
    a.StartDisclaimer();  // starts even though the consent question is unanswered
    run_until(t0 + 0.95);
    EXPECT_EQ(a.ShowText->text, "");
    run_until(t0 + 1.05);
    EXPECT_EQ(a.ShowText->text, "text 0");
    run_until(t0 + 1 + 2 * 2 + 2 - 0.05);
    EXPECT_EQ(engine.active_scene_index(), 0);
    run_until(t0 + 1 + 2 * 2 + 2 + 0.05);
    EXPECT_EQ(engine.active_scene_index(), 1);
}

TEST_F(Loading, WithoutAnAnswerTheSequenceWaitsAndLoadScreenDoesNothing) {
    AssetsLoadingScript& a = make(2);
    EXPECT_EQ(AssetsLoadingScript::instance.get(), &a);
    a.LoadScreen();
    run_until(engine.time() + 5);
    EXPECT_EQ(a.ShowText->text, "");
    EXPECT_EQ(a.next_text(), 0);

    store.set_int("ConsentAccepted", 1);
    a.LoadScreen();
    run_until(engine.time() + 1.05);
    EXPECT_EQ(a.ShowText->text, "text 0");
}

// With no texts there is nothing to show: the bar fills at its first tick
// and the menu follows the closing pause.
TEST_F(Loading, AnEmptyListFillsTheBarAndGoesOn) {
    AssetsLoadingScript& a = make(0);
    const double t0 = engine.time();
    a.StartLoading();
    EXPECT_EQ(a.incrementvalue, 1.0f);
    run_until(t0 + 0.15);
    EXPECT_EQ(a.FillBar->fill_amount(), 1.0f);
    run_until(t0 + 2.05);
    EXPECT_EQ(engine.active_scene_index(), 1);
    EXPECT_EQ(engine.log().error_count(), 0u);
}

// Starting the chain twice runs two chains; they share the index and never
// read past the list.
TEST_F(Loading, TwoChainsNeverReadPastTheTexts) {
    AssetsLoadingScript& a = make(3);
    a.StartLoading();
    a.StartLoading();
    run_until(engine.time() + 10);
    EXPECT_EQ(engine.active_scene_index(), 1);
    EXPECT_EQ(engine.log().error_count(), 0u);
}

// A chain started once every text has been shown has nothing to show and
// ends; the first chain still loads the menu at 2N + 2 s.
TEST_F(Loading, ALateSecondStartDoesNotCutTheLastTextShort) {
    AssetsLoadingScript& a = make(3);
    const double t0 = engine.time();
    a.StartLoading();
    run_until(t0 + 5.5);
    a.StartLoading();
    run_until(t0 + 7.95);
    EXPECT_EQ(engine.active_scene_index(), 0);
    EXPECT_EQ(a.ShowText->text, "text 2");
    run_until(t0 + 8.05);
    EXPECT_EQ(engine.active_scene_index(), 1);
    EXPECT_EQ(engine.log().error_count(), 0u);
}

}  // namespace

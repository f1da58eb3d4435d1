/*
 * Drives the rating panel from choosing stars to submitting them. A choice redraws the row of
 * stars and stores the number, and submitting sends the player to the store page or to a mail
 * depending on that number. The tests read the outcome from the star sprites and from the recorded
 * service calls. Switching the panel off and on starts the choice over.
 */
#include <string>

#include "frontend/RateSystem.h"
#include "platform/services/Application.h"
#include "platform/ui/Image.h"
#include "support/FrontendScenes.h"
#include "support/GameFixture.h"

namespace {

class Rating : public uw::testing::GameTest {
protected:
    // Runs the menu scene afresh, so the panel and its stars carry nothing over from an earlier
    // call. It is switched on explicitly before use.
    RateSystem& open() {
        uw::Scene& s =
            run([](uw::Scene& scene) { uw::testing::rating_panel(scene); }, scene_index::kMainMenu);
        panel = s.find_path("Canvas/RateUs");
        panel->set_active(true);
        return *panel->get_component<RateSystem>();
    }
    // "*" for a chosen star, "." for an unchosen one.
    std::string stars(const RateSystem& r) const {
        std::string out;
        for (size_t k = 0; k < 5; ++k) {
            const std::string& sprite = r.Stars->child(k)->get_component<uw::Image>()->sprite;
            // A sprite that is neither of the two gives "?", so a star left with a wrong picture
            // fails the comparison.
            out += sprite == r.ClickedStar ? '*' : sprite == r.UnclickedStar ? '.' : '?';
        }
        return out;
    }
    uw::GameObject* panel = nullptr;
};

TEST_F(Rating, AStarChoosesItselfAndEveryStarBeforeIt) {
    RateSystem& r = open();
    EXPECT_EQ(stars(r), ".....");
    EXPECT_EQ(r.contentText->text, "<b>Enjoying Underworld?</b>");
    const struct {
        int32_t index;
        const char* shown;
    } cases[] = {{1, "*...."}, {3, "***.."}, {5, "*****"}, {2, "**..."}, {0, "....."}, {-1, "....."}};
    // The choices are made one after another on the same panel. Going from 5 to 2 shows that later
    // stars are cleared again, while 0 and -1 light none, yet are stored as given.
    for (const auto& c : cases) {
        r.starCliked(c.index);
        EXPECT_EQ(stars(r), c.shown) << c.index;
        EXPECT_EQ(r.starsRated, c.index);
        EXPECT_TRUE(r.SubmitButton->active_self());
    }
}

TEST_F(Rating, MoreThanThreeStarsGoToTheStorePageTheRestToAFeedbackMail) {
    for (int32_t chosen = 1; chosen <= 5; ++chosen) {
        SCOPED_TRACE(std::to_string(chosen) + " stars");
        RateSystem& r = open();
        // The record of calls grows over the rounds, so the search starts from its present length.
        // Otherwise a mail from the round with 1 star would still be found with 5.
        const size_t before = ads().calls().size();
        r.starCliked(chosen);
        r.RateUsSubmit();
        // The border lies between 3 and 4: three stars still lead to the mail, four to the store
        // page.
        EXPECT_EQ(ads().calls().has("storepage", before), chosen > 3);
        EXPECT_EQ(ads().calls().has("mail", before), chosen <= 3);
        EXPECT_FALSE(r.RateUsBox->active_self());
        EXPECT_TRUE(r.ThanksBox->active_self());
    }
}

TEST_F(Rating, TheLastChoiceCountsAndReopeningStartsOver) {
    RateSystem& r = open();
    r.starCliked(5);
    r.starCliked(2);
    r.RateUsSubmit();
    const auto* mail = ads().calls().last("mail");
    ASSERT_NE(mail, nullptr);
    // rfind with position 0 tests for a prefix, so whatever follows the subject is left open.
    EXPECT_EQ(
        mail->detail.rfind("mailto:support@underworld.example.com?subject=Issues%20With%3A%20Underworld", 0),
        0u)
        << mail->detail;

    panel->set_active(false);
    panel->set_active(true);
    EXPECT_EQ(r.starsRated, 0);
    EXPECT_EQ(stars(r), ".....");
    EXPECT_EQ(r.contentText->text, "<b>Enjoying Underworld?</b>");
}

}  // namespace

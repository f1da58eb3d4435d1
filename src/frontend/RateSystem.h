#pragma once
// The five-star rating panel: tap a star, submit; four or five stars open
// the game's store page, three or fewer a feedback mail to the support
// address. Opening and closing the panel is the scene's wiring.

#include <string>

#include "platform/core/Describe.h"
#include "platform/ui/Text.h"

class RateSystem : public uw::Component {
    UW_COMPONENT(RateSystem)
public:
    static constexpr int32_t kStarCount = 5;
    // More than this many stars goes to the store page.
    static constexpr int32_t kStorePageAbove = 3;

    std::string ClickedStar;
    std::string UnclickedStar;
    uw::Ref<uw::Text> contentText;
    int32_t starsRated = 0;
    uw::Ref<uw::GameObject> Stars;
    uw::Ref<uw::GameObject> RateUsBox;
    uw::Ref<uw::GameObject> ThanksBox;
    uw::Ref<uw::GameObject> SubmitButton;

    void starCliked(int32_t index);
    void RateUsSubmit();

    void on_enable() override;

private:
    void show_stars(int32_t chosen);
};

/*
 * Keeps the chosen star count and redraws the row from it. Enabling the panel clears the last
 * choice, each tap overwrites it, and submitting reads it to pick the store page or the mail.
 */
#include "frontend/RateSystem.h"

#include "platform/core/Engine.h"
#include "platform/services/AdService.h"
#include "platform/ui/Image.h"

namespace {}  // namespace

void RateSystem::on_enable() {
    starsRated = 0;
    show_stars(0);
    // The name comes from the ad service's configuration, so it is not kept a second time here.
    contentText->text = "<b>Enjoying " + uw::ads().config().application_name + "?</b>";
}

void RateSystem::starCliked(int32_t index) {
    SubmitButton->set_active(true);
    starsRated = index;
    show_stars(index);
}

void RateSystem::show_stars(int32_t chosen) {
    for (int32_t k = 0; k < kStarCount; ++k) {
        uw::GameObject* star = Stars->child(static_cast<size_t>(k));
        uw::Image* image = star ? star->get_component<uw::Image>() : nullptr;
        // A missing star object and a star without an image both end here, before the pointer is
        // used.
        if (!image) uw::throw_missing_reference("Image");
        // k starts at 0 and chosen at 1, so a choice of 3 fills k = 0, 1 and 2; 0 clears the row.
        image->sprite = k < chosen ? ClickedStar : UnclickedStar;
    }
}

void RateSystem::RateUsSubmit() {
    RateUsBox->set_active(false);
    ThanksBox->set_active(true);
    if (starsRated > kStorePageAbove)
        uw::ads().open_store_page();
    else
        uw::ads().compose_feedback_mail(uw::ads().config().support_email);
}

UW_DESCRIBE(RateSystem, uw::Component) {
    d.field("ClickedStar", &RateSystem::ClickedStar)
        .field("UnclickedStar", &RateSystem::UnclickedStar)
        .field("contentText", &RateSystem::contentText)
        .field("starsRated", &RateSystem::starsRated)
        .field("Stars", &RateSystem::Stars)
        .field("RateUsBox", &RateSystem::RateUsBox)
        .field("ThanksBox", &RateSystem::ThanksBox)
        .field("SubmitButton", &RateSystem::SubmitButton)
        .op("starCliked", &RateSystem::starCliked)
        .op("RateUsSubmit", &RateSystem::RateUsSubmit);
}

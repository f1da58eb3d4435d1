/*
 * Asks for consent when no answer is stored; otherwise it hides the panel and starts the ads at
 * once. Accept and Refuse both go through answer, which records that the question was answered,
 * starts the ads with the choice and closes the panel. Once the ads report success,
 * OnAdsInitialised requests a rewarded video.
 */
#include "frontend/ConsentPanel.h"

#include "platform/core/Engine.h"
#include "platform/services/AdService.h"
#include "platform/services/Application.h"
#include "platform/store/SettingsStore.h"

namespace {}  // namespace

int32_t ConsentPanel::stored_answer() {
    return uw::engine().service<uw::SettingsStore>().get_int(kConsentKey, 0);
}

void ConsentPanel::on_create() {
    if (stored_answer() != 0) {
        // The refusal of a first answer is not kept: later runs grant.
        initialise_ads(true);
        show_panel(false);
        return;
    }
    if (privacyPolicyLink.empty()) privacyPolicyLink = fallbackPrivacyPolicyLink;
    show_panel(true);
}

void ConsentPanel::Accept() { answer(true); }
void ConsentPanel::Refuse() { answer(false); }

void ConsentPanel::answer(bool consent) {
    auto& store = uw::engine().service<uw::SettingsStore>();
    store.set_int(kConsentKey, 1);
    store.flush();
    initialise_ads(consent);
    show_panel(false);
}

void ConsentPanel::initialise_ads(bool consent) {
    // Subscribes before initialising, so a success reported during the call itself is not missed.
    uw::ads().initialisation_succeeded().subscribe(*this, "OnAdsInitialised");
    uw::ads().initialize(consent);
    uw::ads().set_big_banner_consent(consent);
}

void ConsentPanel::OnAdsInitialised() { uw::ads().load_rewarded_video(kRewardedPlacement); }

void ConsentPanel::OpenPrivacyPolicy() {
    // The fallback is chosen again here because on_create returns before filling the link when an
    // answer is already stored.
    uw::engine().service<uw::Application>().open_url(privacyPolicyLink.empty() ? fallbackPrivacyPolicyLink
                                                                               : privacyPolicyLink);
}

void ConsentPanel::OpenTerms() { uw::engine().service<uw::Application>().open_url(termsLink); }

// The panel must be the first child; this object itself is not switched off, and without children
// nothing happens.
void ConsentPanel::show_panel(bool show) {
    if (uw::GameObject* panel = game_object().child(0)) panel->set_active(show);
}

UW_DESCRIBE(ConsentPanel, uw::Component) {
    d.field("privacyPolicyLink", &ConsentPanel::privacyPolicyLink)
        .field("fallbackPrivacyPolicyLink", &ConsentPanel::fallbackPrivacyPolicyLink)
        .field("termsLink", &ConsentPanel::termsLink)
        .op("Accept", &ConsentPanel::Accept)
        .op("Refuse", &ConsentPanel::Refuse)
        .op("OpenPrivacyPolicy", &ConsentPanel::OpenPrivacyPolicy)
        .op("OpenTerms", &ConsentPanel::OpenTerms)
        .op("OnAdsInitialised", &ConsentPanel::OnAdsInitialised);
}

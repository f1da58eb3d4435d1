#pragma once
// The advertising integration's consent question, asked once per
// installation: the panel (the first child of this component's object)
// offers yes and no, the privacy policy and the terms. The answer is stored
// under "ConsentAccepted" as 1 whatever it was, and the ad service is
// initialised with it; on every later run the question is not asked and the
// ad service is initialised with consent granted.

#include <cstdint>
#include <string>

#include "platform/core/Describe.h"

class ConsentPanel : public uw::Component {
    UW_COMPONENT(ConsentPanel)
public:
    static constexpr const char* kConsentKey = "ConsentAccepted";
    // The rewarded video the main menu shows for free coins.
    static constexpr int kRewardedPlacement = 4;

    std::string privacyPolicyLink;
    std::string fallbackPrivacyPolicyLink;
    std::string termsLink;

    // The answer controls.
    void Accept();
    void Refuse();
    // The link controls.
    void OpenPrivacyPolicy();
    void OpenTerms();
    // Called by the ad service once it is ready.
    void OnAdsInitialised();

    // 0 while unanswered; 1 once answered, either way.
    static int32_t stored_answer();

    void on_create() override;

private:
    void answer(bool consent);
    void initialise_ads(bool consent);
    void show_panel(bool show);
};

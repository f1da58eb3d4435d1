#pragma once
// The main menu: the way into a mission (an interstitial, then mission
// selection), free coins for a watched rewarded video, the rating, more
// games and privacy links, and the Android back key's exit dialog.

#include <string>

#include "platform/core/Describe.h"
#include "platform/ui/Text.h"

class MainMenu : public uw::Component {
    UW_COMPONENT(MainMenu)
public:
    static constexpr int32_t kFreeCoins = 100;
    static constexpr int kTargetFrameRate = 60;

    uw::Ref<uw::GameObject> RateUs;
    uw::Ref<uw::GameObject> ExitDialog;
    uw::Ref<uw::Text> Life;
    uw::Ref<uw::GameObject> StoryBoard;
    // Links of the scene.
    std::string storePageLink;
    std::string moreGamesLink;
    std::string privacyPolicyLink;

    void PlayBtn();
    void FreeCoins();
    // Paid when the ad service reports the video watched to the end.
    void GiveFreeCoins();
    void RateUsBtn();
    void MoreFunBtn();
    void PrivacyPolicy();
    void Exit();

    void on_create() override;
    void on_enable() override;
    void on_disable() override;
    void on_frame() override;
};

/*
 * Connects the main menu's buttons to scenes, adverts, links and the coin balance. The free coins
 * take two steps: FreeCoins starts the video, and the ad service's completion event calls
 * GiveFreeCoins, provided the menu is enabled at that moment. The back key is polled each frame on
 * Android and opens the exit dialog, whose way out is Exit.
 */
#include "frontend/MainMenu.h"

#include "platform/audio/Sound.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "profile/GameCurrency.h"
#include "profile/SceneIndex.h"

namespace {
uw::Application& app() { return uw::engine().service<uw::Application>(); }
}  // namespace

void MainMenu::on_create() {
    uw::ads().hide_big_banner();
    uw::engine().set_target_frame_rate(kTargetFrameRate);
    // The mission scene may have left every sound paused.
    uw::engine().service<uw::Sound>().unpause_all();
    uw::design_event("MainMenu");
}

// Subscribed by op name for as long as the menu is enabled. The pair must stay matched in name and
// event, or a later enable could add a second subscription and pay twice.
void MainMenu::on_enable() { uw::ads().rewarded_video_completed().subscribe(*this, "GiveFreeCoins"); }
void MainMenu::on_disable() { uw::ads().rewarded_video_completed().unsubscribe(*this, "GiveFreeCoins"); }

void MainMenu::on_frame() {
    // Held, not pressed: the advert is asked for on every frame of the hold.
    if (app().is_android() && uw::engine().service<uw::Input>().back_key_held()) {
        uw::ads().show_interstitial(0);
        ExitDialog->set_active(true);
    }
}

void MainMenu::PlayBtn() {
    uw::ads().show_interstitial(1);
    uw::engine().load_scene(scene_index::kLevelSelection);
}

// Pays nothing itself: a video broken off early must not earn the coins.
void MainMenu::FreeCoins() { uw::ads().show_rewarded_video(); }

// The argument is a change to the balance, not a new balance; the shop takes a price through the
// same setter by passing it negated.
void MainMenu::GiveFreeCoins() { GameCurrency::Instance().set_Currency(kFreeCoins); }

void MainMenu::RateUsBtn() {
    uw::design_event("Rated_from_Main_Menu");
    app().open_url(storePageLink);
}

void MainMenu::MoreFunBtn() { app().open_url(moreGamesLink); }
void MainMenu::PrivacyPolicy() { app().open_url(privacyPolicyLink); }
void MainMenu::Exit() { app().quit(); }

UW_DESCRIBE(MainMenu, uw::Component) {
    d.field("RateUs", &MainMenu::RateUs)
        .field("ExitDialog", &MainMenu::ExitDialog)
        .field("Life", &MainMenu::Life)
        .field("StoryBoard", &MainMenu::StoryBoard)
        .field("storePageLink", &MainMenu::storePageLink)
        .field("moreGamesLink", &MainMenu::moreGamesLink)
        .field("privacyPolicyLink", &MainMenu::privacyPolicyLink)
        .op("PlayBtn", &MainMenu::PlayBtn)
        .op("FreeCoins", &MainMenu::FreeCoins)
        .op("GiveFreeCoins", &MainMenu::GiveFreeCoins)
        .op("RateUsBtn", &MainMenu::RateUsBtn)
        .op("MoreFunBtn", &MainMenu::MoreFunBtn)
        .op("PrivacyPolicy", &MainMenu::PrivacyPolicy)
        .op("Exit", &MainMenu::Exit);
}

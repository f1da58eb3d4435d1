#pragma once
// The advertising integration as the game sees it: banners, interstitials
// by placement number, rewarded videos with a completion event, consent,
// and the store page and feedback mail of the rating dialog.
//
// The engine's default is RecordingAdService, a working model that shows
// nothing and records the calls.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Event.h"
#include "platform/core/Service.h"

namespace uw {

class Engine;

enum class BannerPosition { Left, Right };

// Set once for the game; the rating dialog reads it.
struct AdConfig {
    std::string application_name = "Underworld";
    std::string product_name = "Underworld";
    std::string support_email = "support@underworld.example.com";
    std::string store_page = "https://store.example.com/apps/underworld";
};

class AdService : public Service {
public:
    static constexpr std::string_view kNoVideoNotice = "No Video is Availble, Please Try Later.";
    static constexpr std::string_view kFeedbackBody = "Please Type Your Feedback Below";

    static std::unique_ptr<AdService> make_default(Engine& e);
    ~AdService() override = default;

    virtual void show_banner() = 0;
    virtual void hide_banner() = 0;
    virtual void show_big_banner(BannerPosition where) = 0;
    virtual void hide_big_banner() = 0;
    virtual void show_interstitial(int placement) = 0;
    // Shows the loaded rewarded video; `rewarded_video_completed` is raised
    // when the player has watched it to the end.
    virtual void show_rewarded_video() = 0;
    virtual void load_rewarded_video(int placement) = 0;
    // `initialisation_succeeded` is raised once the integration is ready.
    virtual void initialize(bool consent) = 0;
    virtual void set_big_banner_consent(bool consent) = 0;
    virtual void open_store_page() = 0;
    // Opens a mail to `to` about this game on this platform, for the player
    // to type feedback into.
    virtual void compose_feedback_mail(const std::string& to) = 0;

    const AdConfig& config() const { return config_; }
    void set_config(AdConfig c) { config_ = std::move(c); }

    Event& rewarded_video_completed() { return rewarded_completed_; }
    Event& initialisation_succeeded() { return init_succeeded_; }

    // "Issues With: <product> Platform: <platform>"
    static std::string feedback_subject(std::string_view product, std::string_view platform);

protected:
    AdConfig config_;
    Event rewarded_completed_{"rewarded video completed"};
    Event init_succeeded_{"ad initialisation succeeded"};
};

// The running engine's ad service.
AdService& ads();

}  // namespace uw

#include "platform/services/RecordingAdService.h"

#include "platform/core/Engine.h"
#include "platform/services/Application.h"

namespace uw {

void RecordingAdService::show_banner() {
    banner_ = true;
    calls_.add("banner show");
}

void RecordingAdService::hide_banner() {
    banner_ = false;
    calls_.add("banner hide");
}

void RecordingAdService::show_big_banner(BannerPosition where) {
    big_banner_ = true;
    big_banner_at_ = where;
    calls_.add(where == BannerPosition::Left ? "bigbanner left" : "bigbanner right");
}

void RecordingAdService::hide_big_banner() {
    big_banner_ = false;
    calls_.add("bigbanner hide");
}

void RecordingAdService::show_interstitial(int placement) {
    calls_.add("interstitial " + std::to_string(placement));
    if (!interstitials_) calls_.add("interstitial " + std::to_string(placement) + " unavailable");
}

void RecordingAdService::show_rewarded_video() {
    calls_.add("rewarded");
    // The mode and the delay are read at this call, so a later set_rewarded does not change a
    // video already queued.
    if (rewarded_ == Rewarded::Unavailable) {
        const std::string notice(kNoVideoNotice);
        engine_.log().info(notice);
        calls_.add("notice", notice);
        // Repeats the last placement, or 0 if none was ever loaded. This path logs "rewarded",
        // "notice" and "rewarded load N", and the completion event is not raised.
        load_rewarded_video(rewarded_placement_);
        return;
    }
    engine_.scheduler().call_after(rewarded_after_, true, [this, alive = std::weak_ptr<int>(alive_)] {
        // This test must come before any use of a member: the callback holds a plain `this`, and
        // only the weak pointer tells whether it still exists.
        if (alive.expired()) return;
        calls_.add("rewarded completed");
        rewarded_completed_.raise();
    });
}

void RecordingAdService::load_rewarded_video(int placement) {
    rewarded_placement_ = placement;
    calls_.add("rewarded load " + std::to_string(placement));
}

void RecordingAdService::initialize(bool consent) {
    initialized_ = true;
    consent_ = consent;
    calls_.add(consent ? "init granted" : "init refused");
    // The integration answers asynchronously, never inside the call.
    engine_.scheduler().call_after(0, true, [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        calls_.add("init succeeded");
        init_succeeded_.raise();
    });
}

void RecordingAdService::set_big_banner_consent(bool consent) {
    big_banner_consent_ = consent;
    calls_.add(consent ? "bigbanner consent granted" : "bigbanner consent refused");
}

void RecordingAdService::open_store_page() {
    calls_.add("storepage", config_.store_page);
    engine_.service<Application>().open_url(config_.store_page);
}

void RecordingAdService::compose_feedback_mail(const std::string& to) {
    Application& app = engine_.service<Application>();
    const std::string subject = feedback_subject(config_.product_name, app.platform());
    const std::string body(kFeedbackBody);
    // Built from the same arguments compose_mail gets below, so both logs hold the same link.
    calls_.add("mail", Application::mail_link(to, subject, body));
    app.compose_mail(to, subject, body);
}

}  // namespace uw

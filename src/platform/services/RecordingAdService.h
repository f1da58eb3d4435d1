#pragma once
// The ad service's working model. It shows nothing; it records its calls,
// keeps the banners' state, and plays rewarded videos as a test or a
// scenario says: each completes after a set time of real time (adverts play
// while the game is paused), or none is available. Interstitials show, or
// none is available: the request is recorded either way, and an
// unavailable one is followed by "interstitial N unavailable".

#include <memory>

#include "platform/core/CallLog.h"
#include "platform/services/AdService.h"

namespace uw {

class RecordingAdService : public AdService {
public:
    enum class Rewarded { Complete, Unavailable };

    explicit RecordingAdService(Engine& engine) : engine_(engine) {}

    void set_rewarded(Rewarded mode, double after_seconds = 1.0) {
        rewarded_ = mode;
        rewarded_after_ = after_seconds;
    }
    Rewarded rewarded() const { return rewarded_; }
    double rewarded_after() const { return rewarded_after_; }

    void set_interstitials_available(bool available) { interstitials_ = available; }

    void show_banner() override;
    void hide_banner() override;
    void show_big_banner(BannerPosition where) override;
    void hide_big_banner() override;
    void show_interstitial(int placement) override;
    void show_rewarded_video() override;
    void load_rewarded_video(int placement) override;
    void initialize(bool consent) override;
    void set_big_banner_consent(bool consent) override;
    void open_store_page() override;
    void compose_feedback_mail(const std::string& to) override;

    bool banner_shown() const { return banner_; }
    bool big_banner_shown() const { return big_banner_; }
    BannerPosition big_banner_position() const { return big_banner_at_; }
    bool initialized() const { return initialized_; }
    bool consent() const { return consent_; }
    bool big_banner_consent() const { return big_banner_consent_; }
    int rewarded_placement() const { return rewarded_placement_; }

    // "banner show", "banner hide", "bigbanner left", "bigbanner right",
    // "bigbanner hide", "interstitial N", "interstitial N unavailable", "rewarded", "rewarded load N",
    // "rewarded completed", "notice" (the notice as detail), "init granted",
    // "init refused", "init succeeded", "bigbanner consent granted",
    // "bigbanner consent refused", "storepage" and "mail" (the link as
    // detail). The latest calls, or every one once asked to.
    const CallLog& calls() const { return calls_; }
    void record_every_call() { calls_.keep_every_call(); }

private:
    Engine& engine_;
    // Answers due later (a finished video) go nowhere once the model is
    // replaced or gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    CallLog calls_;
    Rewarded rewarded_ = Rewarded::Complete;
    double rewarded_after_ = 1.0;
    bool interstitials_ = true;
    int rewarded_placement_ = 0;
    bool banner_ = false;
    bool big_banner_ = false;
    BannerPosition big_banner_at_ = BannerPosition::Right;
    bool initialized_ = false;
    bool consent_ = false;
    bool big_banner_consent_ = false;
};

}  // namespace uw

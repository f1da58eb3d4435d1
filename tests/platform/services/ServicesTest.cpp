#include "platform/core/Describe.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/RecordingAdService.h"
#include "support/EngineFixture.h"

namespace {

// Subscribes to the rewarded video while enabled, the way a menu does.
class Rewarded : public uw::Component {
    UW_COMPONENT(Rewarded)
public:
    int32_t coins = 0;
    // The handler is given by name and found through the description below, so the two spellings
    // must match.
    void on_enable() override { ads().rewarded_video_completed().subscribe(*this, "GiveCoins"); }
    // Undoes exactly one subscribe. Without it, each disable and enable would add another
    // subscription and another reward per video.
    void on_disable() override { ads().rewarded_video_completed().unsubscribe(*this, "GiveCoins"); }
    void GiveCoins() { coins += 100; }
    // Looked up at each call, so a service installed later is the one used.
    static uw::AdService& ads() { return uw::Engine::current().service<uw::AdService>(); }
};

UW_DESCRIBE(Rewarded, uw::Component) {
    d.field("coins", &Rewarded::coins).op("GiveCoins", &Rewarded::GiveCoins);
}

using Services = uw::testing::EngineTest;

// Each UTF-8 byte outside the plain set becomes a percent code: é is the bytes C3 A9, hence
// %C3%A9. A blank is %20 in mail text but + in escape_url, where a literal + must become %2B to
// stay distinct from it.
TEST(MailEscaping, BlanksPlusAmpersandAndNonAscii) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"Issues With: Under World", "Issues%20With%3A%20Under%20World"},
        {"C++ & co", "C%2B%2B%20%26%20co"},
        {"café ü", "caf%C3%A9%20%C3%BC"},
        {"a-b_c.d*e~", "a-b_c.d*e%7E"},
        {"", ""},
    };
    for (auto c : cases) EXPECT_EQ(uw::escape_mail_text(c.in), c.out) << c.in;
    EXPECT_EQ(uw::escape_url("a b+c"), "a+b%2Bc");
}

TEST_F(Services, FeedbackMailIsComposedForTheProductAndPlatform) {
    auto& app = engine.service<uw::Application>();
    auto& ads = engine.service<uw::AdService>();
    uw::AdConfig cfg;
    // The plus sign, the blank and the accented letters force the product name through the
    // escaping.
    cfg.product_name = "Mob Wars+ Déjà";
    ads.set_config(cfg);
    app.set_platform("IPhonePlayer");
    ads.compose_feedback_mail("help@example.com");
    // The address and the ?, & and = that structure the link stay plain; only the subject and body
    // texts are escaped.
    const std::string link =
        "mailto:help@example.com?subject=Issues%20With%3A%20Mob%20Wars%2B%20D%C3%A9j%C3%A0%20Platform%3A%20"
        "IPhonePlayer&body=Please%20Type%20Your%20Feedback%20Below";
    ASSERT_EQ(app.links().size(), 1u);
    EXPECT_EQ(app.links()[0], link);
    // One mail leaves traces in two logs: the ad service keeps the link as the detail, and the
    // application counts the mail it opened.
    const auto& rec = dynamic_cast<uw::RecordingAdService&>(ads).calls();
    ASSERT_NE(rec.last("mail"), nullptr);
    EXPECT_EQ(rec.last("mail")->detail, link);
    EXPECT_EQ(app.calls().count("mail"), 1u);

    ads.open_store_page();
    EXPECT_EQ(app.links().back(), cfg.store_page);
    app.quit();
    EXPECT_TRUE(app.quit_requested());
}

TEST_F(Services, RewardedVideoCompletesInRealTimeForEnabledSubscribersOnly) {
    // A cast to a reference throws if another kind of service is installed, so the test fails here
    // and not later on a wrong log.
    auto& ads = dynamic_cast<uw::RecordingAdService&>(engine.service<uw::AdService>());
    auto& menu = object("Menu").add_component<Rewarded>();
    engine.set_time_scale(0);  // the revive offer waits with the game stopped
    ads.show_rewarded_video();
    // The video takes one second of real time, which is 60 frames here: after 59 nothing is paid,
    // and the 60th completes it. Game time stays at 0 because its scale is 0.
    engine.run_frames(59);
    EXPECT_EQ(menu.coins, 0);
    engine.run_frames(1);
    EXPECT_EQ(menu.coins, 100);
    const uw::CallRecord* done = ads.calls().last("rewarded completed");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->frame, 60u);
    EXPECT_NEAR(done->real_time, 1.0, 1e-6);
    EXPECT_EQ(done->time, 0.0);

    // Disabled: unsubscribed, so the next video pays nothing.
    menu.set_enabled(false);
    ads.show_rewarded_video();
    engine.run_for(2);
    EXPECT_EQ(menu.coins, 100);
    // Enabled twice over a disable in between: still one reward per video.
    menu.set_enabled(true);
    ads.show_rewarded_video();
    ads.show_rewarded_video();
    engine.run_for(2);
    // Two videos with one subscription: 100 + 2 * 100 = 300. A subscription left over from the
    // first enable would make it 500.
    EXPECT_EQ(menu.coins, 300);
    // Its scene object gone: the subscription goes with it.
    engine.destroy_now(menu.game_object());
    ads.show_rewarded_video();
    engine.run_for(2);
    EXPECT_EQ(ads.rewarded_video_completed().subscriber_count(), 0u);
    EXPECT_EQ(engine.log().error_count(), 0u);
}

TEST_F(Services, UnavailableVideoShowsTheNoticeAndRequestsANewOne) {
    auto& ads = dynamic_cast<uw::RecordingAdService&>(engine.service<uw::AdService>());
    ads.set_rewarded(uw::RecordingAdService::Rewarded::Unavailable);
    auto& menu = object("Menu").add_component<Rewarded>();
    ads.load_rewarded_video(4);
    ads.show_rewarded_video();
    engine.run_for(3);
    EXPECT_EQ(menu.coins, 0);
    EXPECT_TRUE(engine.log().contains("No Video is Availble, Please Try Later."));
    // One load comes from the test, the other from the service after the failed show, with the
    // same argument 4.
    EXPECT_EQ(ads.calls().count("rewarded load 4"), 2u);
    EXPECT_EQ(ads.calls().count("rewarded completed"), 0u);
    EXPECT_EQ(ads.calls().count("notice"), 1u);
}

TEST_F(Services, InitialisationAnswersAfterTheCall) {
    auto& ads = dynamic_cast<uw::RecordingAdService&>(engine.service<uw::AdService>());
    int succeeded = 0;
    // The component only owns the subscription here; the handler is the lambda, so no coins are
    // involved.
    auto& owner = object("Consent").add_component<Rewarded>();
    ads.initialisation_succeeded().subscribe(owner, [&] { ++succeeded; });
    // Refusing consent does not make initialisation fail: the success event still comes, within
    // the two frames run below.
    ads.initialize(false);
    ads.set_big_banner_consent(false);
    EXPECT_EQ(succeeded, 0) << "never inside the call";
    engine.run_frames(2);
    EXPECT_EQ(succeeded, 1);
    EXPECT_TRUE(ads.initialized());
    EXPECT_FALSE(ads.consent());
    EXPECT_EQ(ads.calls().count("init refused"), 1u);
    EXPECT_EQ(ads.calls().count("bigbanner consent refused"), 1u);

    ads.show_big_banner(uw::BannerPosition::Left);
    ads.show_interstitial(2);
    ads.hide_banner();
    // hide_banner leaves the big banner up.
    EXPECT_TRUE(ads.big_banner_shown());
    EXPECT_EQ(ads.big_banner_position(), uw::BannerPosition::Left);
    EXPECT_EQ(ads.calls().count("bigbanner left"), 1u);
    EXPECT_EQ(ads.calls().count("interstitial 2"), 1u);
}

TEST_F(Services, EventHandlersRunOncePerSubscription) {
    uw::Event ev("test");
    auto& a = object("A").add_component<Rewarded>();
    ev.subscribe(a, "GiveCoins");
    ev.subscribe(a, "GiveCoins");
    ev.raise();
    EXPECT_EQ(a.coins, 200 + 0) << "subscribed twice, called twice";
    // Takes off one of the two equal subscriptions, not both, so the next raise adds 100 once.
    ev.unsubscribe(a, "GiveCoins");
    ev.raise();
    EXPECT_EQ(a.coins, 300);
    // A handler that takes another one off: the removed one does not run.
    auto& b = object("B").add_component<Rewarded>();
    uint32_t later = 0;
    // Captures `later` by reference because the id exists only after the next subscribe. This
    // handler is subscribed first and must run first, or the other would already have set coins to
    // -1.
    ev.subscribe(b, [&] { ev.unsubscribe(later); });
    later = ev.subscribe(b, [&] { b.coins = -1; });
    ev.raise();
    EXPECT_EQ(b.coins, 0);
}

TEST_F(Services, AnalyticsRecordsDesignEventsWithTheirFrame) {
    auto& an = dynamic_cast<uw::RecordingAnalytics&>(engine.service<uw::AnalyticsService>());
    an.design_event("MainMenu");
    engine.step();
    an.design_event("User_Started_3");
    an.design_event("MainMenu");
    EXPECT_EQ(an.calls().count("MainMenu"), 2u);
    // The second argument is a position in the log: from index 1 on there is one MainMenu, the
    // third event.
    EXPECT_EQ(an.calls().count("MainMenu", 1), 1u);
    EXPECT_EQ(an.calls().records()[1].frame, 1u);
}

}  // namespace

namespace {

TEST_F(Services, AVideoDueAfterTheModelIsReplacedGoesNowhere) {
    // The video is still pending when its service is replaced. Two seconds later its completion
    // must not show up in the new service's log.
    engine.service<uw::AdService>().show_rewarded_video();
    auto& fresh = engine.install<uw::AdService>(std::make_unique<uw::RecordingAdService>(engine));
    engine.run_for(2);
    EXPECT_EQ(dynamic_cast<uw::RecordingAdService&>(fresh).calls().size(), 0u);
}

}  // namespace

namespace {

// A session in the terminal runs for hours on the engine's own models; a
// scenario asks them to keep everything for its expectations.
TEST_F(Services, TheModelsKeepTheLatestCallsUnlessAskedToKeepEveryOne) {
    auto& ads = dynamic_cast<uw::RecordingAdService&>(engine.service<uw::AdService>());
    auto& analytics = dynamic_cast<uw::RecordingAnalytics&>(engine.service<uw::AnalyticsService>());
    auto& app = engine.service<uw::Application>();
    // Twenty times what a log keeps, so old records have to be dropped for the size check to hold.
    constexpr size_t kMany = 20 * uw::CallLog::kRecentCalls;
    size_t mark = 0;
    for (size_t i = 0; i < kMany; ++i) {
        // The mark is a count of calls made, not an index into the kept records. kMany is even, so
        // the last ten calls hold five odd values of i, and those are the MainMenu events.
        if (i == kMany - 10) mark = analytics.calls().size();
        ads.show_interstitial(static_cast<int>(i % 3));
        analytics.design_event(i % 2 ? "MainMenu" : "User_Started_" + std::to_string(i));
        app.open_url("https://example.com/" + std::to_string(i));
    }
    for (const uw::CallLog* log : {&ads.calls(), &analytics.calls(), &app.calls()}) {
        EXPECT_EQ(log->records().size(), uw::CallLog::kRecentCalls);
        EXPECT_EQ(log->size(), kMany) << "every call is counted";
    }
    EXPECT_EQ(analytics.calls().records().back().what, "MainMenu");
    EXPECT_EQ(analytics.calls().count("MainMenu", mark), 5u) << "counted from a mark taken earlier";
    EXPECT_EQ(app.links().back(), "https://example.com/" + std::to_string(kMany - 1));

    uw::RecordingAnalytics everything;
    everything.record_every_call();
    for (size_t i = 0; i < kMany; ++i) everything.design_event("MainMenu");
    EXPECT_EQ(everything.calls().records().size(), kMany);
    EXPECT_EQ(everything.calls().count("MainMenu"), kMany);
}

}  // namespace

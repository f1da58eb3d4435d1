#pragma once
// What the platform does for the game, told to the player: a link opened in
// the browser, a mail composed, an advert shown, a rewarded video playing
// with the seconds it has left, the ad service's own short notices; that
// progress cannot be saved (once each time the saves start failing); and
// notices of the program itself (the settings lost at start).
//
// The platform's models record every call; each look reads the calls made
// since the last one.

#include <cstddef>
#include <string>
#include <vector>

namespace uw {
class Engine;
class CallLog;
}  // namespace uw

namespace terminal {

// How long a rewarded video plays in terminal play, in real seconds.
inline constexpr double kRewardedVideoSeconds = 5;
// How long a notice stays on the screen, in real seconds.
inline constexpr double kNoticeSeconds = 4;
// How long the news that progress is not being saved stays up.
inline constexpr double kUnsavedNoticeSeconds = 10;

class Notices {
public:
    // Reads what the game asked of the platform since the last look.
    void watch(uw::Engine& engine);
    void push(std::string text, double now, double seconds = kNoticeSeconds);

    // The notices on show at `now` (real time), newest last; a video still
    // playing reads with its countdown.
    std::vector<std::string> on_show(double now) const;
    // Every notice not taken before, once each (line mode prints them).
    std::vector<std::string> take_new();

    bool banner_shown() const { return banner_; }
    bool big_banner_shown() const { return big_banner_; }
    bool quit_asked() const { return quit_; }

private:
    struct Notice {
        std::string text;
        double until = 0;
    };
    // The index in `log`'s records of the first call not read yet; `seen`
    // (how many calls were read, kept or not) then counts them all read.
    static size_t unread(const uw::CallLog& log, size_t& seen);
    void watch_ads(uw::Engine& engine, double now);
    void watch_saves(uw::Engine& engine, double now);

    std::vector<Notice> notices_;
    std::vector<std::string> untaken_;
    size_t app_seen_ = 0;
    size_t ads_seen_ = 0;
    bool playing_ = false;
    double video_ends_ = 0;
    bool banner_ = false;
    bool big_banner_ = false;
    bool quit_ = false;
    bool unsaved_ = false;  // the saves were failing at the last look
};

// "mailto:a@b?subject=Issues%20With..." as a player reads it.
std::string describe_mail(const std::string& link);

}  // namespace terminal

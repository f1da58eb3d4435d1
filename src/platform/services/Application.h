#pragma once
// The application around the game: which platform it runs on, quitting,
// and handing links to the system (the browser, the mail program). Nothing
// leaves the process: every request is recorded, and that is what tests and
// scenarios look at (the latest requests, or all of them when asked).

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/CallLog.h"
#include "platform/core/Service.h"

namespace uw {

class Engine;

class Application : public Service {
public:
    static constexpr std::string_view kAndroid = "Android";
    // The platforms the game is built for: it tells only Android from the
    // others.
    static constexpr std::string_view kPlatforms[] = {kAndroid, "IPhonePlayer"};

    Application() = default;
    explicit Application(Engine&) {}

    const std::string& platform() const { return platform_; }
    void set_platform(std::string p) { platform_ = std::move(p); }
    bool is_android() const { return platform_ == kAndroid; }

    // Records "quit"; the program that runs the engine decides what to do.
    void quit();
    bool quit_requested() const { return quit_requested_; }
    // Records "link" with the link as detail.
    void open_url(const std::string& url);
    // Opens "mailto:TO?subject=...&body=..." with subject and body escaped
    // by `escape_mail_text`; records "mail" and then the link. Returns the
    // link.
    std::string compose_mail(const std::string& to, const std::string& subject, const std::string& body);
    static std::string mail_link(const std::string& to, const std::string& subject, const std::string& body);

    // The links opened, in order: the latest ones, or every one once asked
    // to record every call.
    std::vector<std::string> links() const;
    const CallLog& calls() const { return calls_; }
    void record_every_call() { calls_.keep_every_call(); }

private:
    std::string platform_{kAndroid};
    bool quit_requested_ = false;
    CallLog calls_;
};

// Form-style URL escaping: letters, digits and "-_.*" stay, a blank becomes
// "+", every other byte (UTF-8 included) becomes "%XX" in upper-case hex.
std::string escape_url(std::string_view text);
// What mail programs want in a mailto link: escape_url with every "+" of the
// escaped text turned into "%20" (a "+" of the original text is already
// "%2B" by then, so only blanks change).
std::string escape_mail_text(std::string_view text);

}  // namespace uw

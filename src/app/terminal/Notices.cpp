#include "app/terminal/Notices.h"

#include <algorithm>
#include <cmath>

#include "platform/core/CallLog.h"
#include "platform/core/Engine.h"
#include "platform/services/AdService.h"
#include "platform/services/Application.h"
#include "platform/services/RecordingAdService.h"
#include "platform/store/SettingsStore.h"

namespace terminal {

namespace {

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            const char c = static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            // A control character would move a real terminal's cursor.
            out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
            i += 2;
        } else if (s[i] == '+') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string field_of(const std::string& query, const std::string& name) {
    size_t at = 0;
    while (at < query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string part = query.substr(at, end - at);
        if (part.compare(0, name.size() + 1, name + "=") == 0) return unescape(part.substr(name.size() + 1));
        at = end + 1;
    }
    return {};
}

}  // namespace

std::string describe_mail(const std::string& link) {
    const std::string prefix = "mailto:";
    std::string rest = link.compare(0, prefix.size(), prefix) == 0 ? link.substr(prefix.size()) : link;
    const size_t q = rest.find('?');
    const std::string to = unescape(rest.substr(0, q));
    const std::string subject =
        q == std::string::npos ? std::string() : field_of(rest.substr(q + 1), "subject");
    std::string out = "composes a mail to " + to;
    if (!subject.empty()) out += ": \"" + subject + "\"";
    return out;
}

size_t Notices::unread(const uw::CallLog& log, size_t& seen) {
    // Positions count every call made; a log keeps only the latest ones,
    // and one emptied since starts again from its beginning.
    const size_t total = log.size(), dropped = total - log.records().size();
    const size_t from = seen > total ? 0 : seen;
    seen = total;
    return std::max(from, dropped) - dropped;
}

void Notices::push(std::string text, double now, double seconds) {
    untaken_.push_back(text);
    notices_.push_back({std::move(text), now + seconds});
    // A burst of notices keeps only the latest few on screen.
    constexpr size_t kKept = 8;
    if (notices_.size() > kKept) notices_.erase(notices_.begin(), notices_.end() - kKept);
    if (untaken_.size() > 64) untaken_.erase(untaken_.begin(), untaken_.end() - 64);
}

// Told once when the saves start failing, and again only after a flush
// has reached the disk in between: the player hears of it, and is not
// told at every coin.
void Notices::watch_saves(uw::Engine& engine, double now) {
    const auto* store = engine.find_service<uw::SettingsStore>();
    if (!store) return;
    const uw::SaveStatus saving = store->save_status();
    if (saving.failing && !unsaved_) push(saving.notice(), now, kUnsavedNoticeSeconds);
    unsaved_ = saving.failing;
}

void Notices::watch(uw::Engine& engine) {
    const double now = engine.real_time();
    if (auto* app = engine.find_service<uw::Application>()) {
        const auto& records = app->calls().records();
        for (size_t i = unread(app->calls(), app_seen_); i < records.size(); ++i) {
            const uw::CallRecord& r = records[i];
            if (r.what == "link" && r.detail.compare(0, 7, "mailto:") != 0) {
                push("opens " + r.detail, now);
            } else if (r.what == "mail") {
                push(describe_mail(r.detail), now);
            } else if (r.what == "quit") {
                quit_ = true;
            }
        }
    }
    watch_ads(engine, now);
    // Last, so that it is the newest: what the game did in the same frame
    // (the coins a video paid) does not push it off the screen.
    watch_saves(engine, now);
}

void Notices::watch_ads(uw::Engine& engine, double now) {
    auto* ads = dynamic_cast<uw::RecordingAdService*>(engine.find_service<uw::AdService>());
    if (!ads) return;
    banner_ = ads->banner_shown();
    big_banner_ = ads->big_banner_shown();
    const auto& records = ads->calls().records();
    for (size_t i = unread(ads->calls(), ads_seen_); i < records.size(); ++i) {
        const uw::CallRecord& r = records[i];
        if (r.what.compare(0, 13, "interstitial ") == 0) {
            push("an advert is shown (interstitial " + r.what.substr(13) + ")", now);
        } else if (r.what == "rewarded") {
            playing_ = true;
            video_ends_ = r.real_time + kRewardedVideoSeconds;
            untaken_.push_back("a rewarded video is playing (" +
                               std::to_string(static_cast<int>(kRewardedVideoSeconds)) + " s)");
        } else if (r.what == "rewarded completed") {
            playing_ = false;
            push("the rewarded video was watched to the end", now);
        } else if (r.what == "notice") {
            playing_ = false;
            push(r.detail, now);
        }
    }
}

std::vector<std::string> Notices::on_show(double now) const {
    std::vector<std::string> out;
    for (const Notice& n : notices_)
        if (now < n.until) out.push_back(n.text);
    if (playing_) {
        const double left = std::max(0.0, video_ends_ - now);
        out.push_back("rewarded video playing: " + std::to_string(static_cast<int>(std::ceil(left))) +
                      " s left");
    }
    return out;
}

std::vector<std::string> Notices::take_new() {
    std::vector<std::string> out;
    out.swap(untaken_);
    return out;
}

}  // namespace terminal

#include "platform/replay/Replay.h"

#include <bit>
#include <charconv>
#include <cstdio>

namespace uw::replay {

namespace {

bool bare_char(unsigned char c) {
    return c > ' ' && c < 0x7f && c != '"' && c != ';' && c != '\\' && c != '#';
}

}  // namespace

// The shortest text that reads back as the very same double, in any locale.
std::string number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {

// The shortest text that reads back as the very same float.
std::string stick_number(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string event_text(const Event& e) {
    switch (e.kind) {
        case Event::Kind::Press:
            return "press " + word(e.name);
        case Event::Kind::Release:
            return "release " + word(e.name);
        case Event::Kind::KeyDown:
            return "key down " + word(e.name);
        case Event::Kind::KeyUp:
            return "key up " + word(e.name);
        case Event::Kind::Axis:
            return "axis " + word(e.name) + " " + stick_number(static_cast<float>(e.value));
        case Event::Kind::Click:
            return "click " + word(e.name) + (e.namesake > 1 ? " " + std::to_string(e.namesake) : "");
        case Event::Kind::FrameTime:
            return "frame-time " + number(e.value);
    }
    return {};
}

}  // namespace

const char* level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

std::string word(std::string_view name) {
    bool bare = !name.empty();
    for (unsigned char c : name) bare = bare && bare_char(c);
    if (bare) return std::string(name);
    std::string out = "\"";
    for (unsigned char c : name) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < ' ' || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string header_text(const Header& h) {
    std::string out = std::string(kMagic) + " " + std::to_string(kFormat) + "\n";
    out += "version " + word(h.version) + "\n";
    out += "seed " + std::to_string(h.seed) + "\n";
    out += "frame-time " + number(h.frame_time) + "\n";
    out += "load-time " + number(h.load_time) + "\n";
    if (h.platform) out += "platform " + word(*h.platform) + "\n";
    if (h.ads)
        out += h.ads->rewarded_complete
                   ? "ads rewarded complete after " + number(h.ads->rewarded_after) + "\n"
                   : std::string("ads rewarded unavailable\n");
    out += "start " + std::to_string(h.start_scene) + "\n";
    for (const auto& [key, value] : h.settings) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            out += "store int " + word(key) + " " + std::to_string(*i) + "\n";
        } else if (const float* f = std::get_if<float>(&value)) {
            // By its bits: -0 and a NaN's payload come back as they were.
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%08x", std::bit_cast<uint32_t>(*f));
            out += "store float " + word(key) + " " + buf + "\n";
        } else {
            out += "store text " + word(key) + " " + word(std::get<std::string>(value)) + "\n";
        }
    }
    for (const auto& [level, text] : h.store_said)
        out += std::string("store-said ") + level_name(level) + " " + word(text) + "\n";
    return out + "frames\n";
}

std::string frames_text(uint64_t frames, const std::vector<Event>& events) {
    std::string out = std::to_string(frames);
    size_t line_start = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string e = event_text(events[i]);
        if (i > 0) {
            // Too long for the line: it ends in ';' and the group goes on.
            if (out.size() - line_start + 2 + e.size() > limits::kMaxLineBytes) {
                out += ";\n";
                line_start = out.size();
            } else {
                out += "; ";
            }
        } else {
            out += ' ';
        }
        out += e;
    }
    return out + "\n";
}

std::string end_text(const End& e) {
    std::string out = "end frames " + std::to_string(e.frames) + " log ";
    if (e.log_checked) {
        char digest[24];
        std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(e.log_digest));
        out += std::to_string(e.log_lines) + " " + digest;
    } else {
        out += "unchecked";
    }
    return out + " outcome " + word(e.outcome) + "\n";
}

}  // namespace uw::replay

#include "app/replay/ScenarioScript.h"

#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/store/SettingsStore.h"

namespace replay {

namespace {

namespace rp = uw::replay;

// A scenario's `frames` runs at most a day at 60 frames a second.
constexpr uint64_t kMostFramesAStep = 5'184'000;
// The distinct errors a script expects by name: far more than a session
// that plays writes.
constexpr size_t kMostErrors = 1000;

// A word as a scenario script reads it: bare when it can be, else quoted
// (with only \" and \\). False when it holds what a script cannot say.
bool scenario_word(const std::string& s, std::string& out) {
    bool bare = !s.empty() && s[0] != '(';
    for (unsigned char c : s) {
        if (c < ' ' || c == 0x7f) return false;
        if (c == ' ' || c == '"' || c == '#' || c == '\\') bare = false;
    }
    if (bare) {
        out = s;
        return true;
    }
    out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return true;
}

std::string cannot_say(const std::string& what, const std::string& s) {
    return what + " " + rp::word(s) + " holds a character a scenario script cannot write";
}

std::string input_step(const rp::Event& e, const std::string& name) {
    switch (e.kind) {
        case rp::Event::Kind::Press:
            return "press " + name;
        case rp::Event::Kind::Release:
            return "release " + name;
        case rp::Event::Kind::KeyDown:
            return "key down " + name;
        case rp::Event::Kind::KeyUp:
            return "key up " + name;
        case rp::Event::Kind::Axis:
            return "axis " + name + " " + rp::number(e.value);
        case rp::Event::Kind::Click:
            return "click " + name;
        case rp::Event::Kind::FrameTime:
            break;
    }
    return {};
}

}  // namespace

std::string ScenarioScript::begin(const rp::Header& h, const std::string& replay_name) {
    std::string name;
    text_ = "# The replay " + (scenario_word(replay_name, name) ? name : std::string("of a session")) +
            " of underworld " + h.version + ": its inputs, the frames between them, and how it ended.\n";
    if (h.seed > static_cast<uint64_t>(std::numeric_limits<long long>::max()))
        return "its seed " + std::to_string(h.seed) + " is larger than a scenario script's seed may be";
    text_ += "seed " + std::to_string(h.seed) + "\n";
    text_ += "frame-time " + rp::number(h.frame_time) + "\n";
    text_ += "load-time " + rp::number(h.load_time) + "\n";
    if (h.platform) {
        if (!scenario_word(*h.platform, name)) return cannot_say("its platform", *h.platform);
        text_ += "platform " + name + "\n";
    }
    if (h.ads)
        text_ += h.ads->rewarded_complete
                     ? "ads rewarded complete after " + rp::number(h.ads->rewarded_after) + "\n"
                     : std::string("ads rewarded unavailable\n");
    for (const auto& [key, value] : h.settings) {
        std::string k, v;
        if (!scenario_word(key, k)) return cannot_say("the setting", key);
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            text_ += "store set int " + k + " " + std::to_string(*i) + "\n";
        } else if (const float* f = std::get_if<float>(&value)) {
            if (!std::isfinite(*f)) return "the setting " + rp::word(key) + " is not a finite number";
            text_ += "store set float " + k + " " + rp::number(static_cast<double>(*f)) + "\n";
        } else {
            const std::string& t = std::get<std::string>(value);
            if (!scenario_word(t, v)) return cannot_say("the setting " + rp::word(key) + "'s text", t);
            text_ += "store set text " + k + " " + v + "\n";
        }
    }
    text_ += "start " + std::to_string(h.start_scene) + "\n";
    return {};
}

void ScenarioScript::frame_ran() {
    if (first_ran_)
        ++frames_;
    else
        first_ran_ = true;
}

void ScenarioScript::flush_frames() {
    while (frames_ > 0) {
        const uint64_t n = frames_ < kMostFramesAStep ? frames_ : kMostFramesAStep;
        text_ += "frames " + std::to_string(n) + "\n";
        frames_ -= n;
    }
}

std::string ScenarioScript::input(const rp::Event& e, const uw::GameObject* clicked) {
    if (!first_ran_)
        return "the session was given input before its first frame, which a scenario script cannot give";
    if (e.kind == rp::Event::Kind::FrameTime)
        return "the frame time changed on the way, which a scenario script cannot do";
    std::string name;
    if (!scenario_word(e.name, name)) return cannot_say("the input's name", e.name);
    if (e.kind == rp::Event::Kind::Click) {
        // A script names an object by its path alone: the first object
        // there must be the one touched.
        const uw::Scene* scene = clicked ? &clicked->scene() : nullptr;
        if (!scene || scene->find_path(e.name) != clicked)
            return "the session touched " + rp::word(e.name) +
                   ", which shares its path with another object: a scenario script cannot name it";
    }
    flush_frames();
    text_ += input_step(e, name) + "\n";
    return {};
}

void ScenarioScript::error_logged(const std::string& text) {
    if (seen_errors_.size() < kMostErrors + 1 && seen_errors_.insert(text).second) errors_.push_back(text);
}

std::string ScenarioScript::end(uw::Engine& engine) {
    flush_frames();
    text_ += "# How it ended.\n";
    if (const uw::Scene* scene = engine.active_scene())
        text_ += "expect scene " + std::to_string(scene->build_index()) + "\n";
    uw::SettingsStore::Entry coins;
    if (engine.service<uw::SettingsStore>().get_entry("COINS_EARNED", coins) &&
        std::holds_alternative<int32_t>(coins))
        text_ += "expect store COINS_EARNED = " + std::to_string(std::get<int32_t>(coins)) + "\n";
    else
        text_ += "expect store COINS_EARNED missing\n";
    if (errors_.size() > kMostErrors)
        return "the game wrote more than " + std::to_string(kMostErrors) + " different errors";
    for (const std::string& e : errors_) {
        std::string line;
        if (!scenario_word(e, line)) return cannot_say("the error", e);
        // Quoted always: `expect log` takes its line as one word.
        if (line.front() != '"') line = "\"" + line + "\"";
        text_ += "expect log " + line + "\n";
    }
    return {};
}

}  // namespace replay

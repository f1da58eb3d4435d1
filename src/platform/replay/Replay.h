#pragma once
// A replay: a session of play kept as what the engine was given, so that
// the same engine plays it again exactly. It holds the session's start (the
// program's version, the seed, the frame time, the services the screen set
// up, the settings as they were) and then, frame by frame, what the
// platform fed in: presses, keys, sticks, touches on buttons, a change of
// the frame time. Nothing the game did is in it; playing it back does it
// again.
//
// It is text, a line at a time, so that a person can read it and a cut
// file still reads up to where it was cut:
//
//   underworld replay 1
//   version 0.1.0
//   seed 1
//   frame-time 0.016666666666666666
//   load-time 0.5
//   ads rewarded complete after 3
//   start 0
//   store int COINS_EARNED 1200
//   store-said warning "settings backup ... is damaged (...)"
//   frames
//   30 click Canvas/Consent/Yes
//   60
//   12 press Enter; release Enter
//   end frames 102 log 40 9a0f3c2e11d2b7a4 outcome "no mission won or lost; 1200 coins"
//
// Each line after `frames` is a group of whole frames: `N` is N frames with
// nothing fed; `N EVENT; EVENT` is N frames, the last of which began with
// those events fed in, in that order. A group too long for a line goes on
// over lines that end in `;`. The recorder appends each group with one
// write as its frame begins, so a killed session leaves a replay whose last
// complete line is its last frame. The `end` line, written when a session
// closes normally, says how many frames it ran, the count and a digest of
// the log lines the game wrote, and how it ended; a replay played back
// checks itself against it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace uw::replay {

inline constexpr std::string_view kMagic = "underworld replay";
inline constexpr int kFormat = 1;

// Every number and size has a bound, so that no file, however hostile,
// makes a reader or a playback run without end or fill memory. A session
// of play is minutes to hours; these hold days.
namespace limits {
inline constexpr size_t kMaxFileBytes = size_t{64} << 20;
// Two days at 60 frames a second, as long as a scenario script may run.
inline constexpr uint64_t kMaxFrames = 10'368'000;
inline constexpr size_t kMaxLineBytes = 8192;  // a line of frames
inline constexpr size_t kMaxFrameEvents = 4096;
inline constexpr size_t kMaxNameBytes = 1024;  // a button, key, axis or path
inline constexpr int kMaxNamesake = 1'000'000;
// The settings the store may hold in one record.
inline constexpr size_t kMaxSettingsBytes = size_t{16} << 20;
inline constexpr size_t kMaxOutcomeBytes = 1024;
inline constexpr double kMinFrameTime = 0.001;
inline constexpr double kMaxFrameTime = 1;
inline constexpr double kMaxSeconds = 86400;  // load time, an advert's length
// A session idle for this many frames still gets a line, so that a kill
// loses at most about a second of it.
inline constexpr uint64_t kIdleFrames = 60;
}  // namespace limits

struct Event {
    enum class Kind { Press, Release, KeyDown, KeyUp, Axis, Click, FrameTime };
    Kind kind = Kind::Press;
    std::string name;  // button, key, axis; the path of the object clicked
    double value = 0;  // an axis's value (exactly the float it held); the frame time
    // A click of a path several objects share: which of them, from 1 in
    // scene order.
    int namesake = 1;
};

struct Ads {
    bool rewarded_complete = true;  // else no rewarded video is available
    double rewarded_after = 1;      // seconds of real time a video plays
};

struct Header {
    std::string version;
    uint64_t seed = 1;
    double frame_time = 1.0 / 60.0;
    double load_time = 0.5;
    std::optional<std::string> platform;  // the application's, when the screen set one up
    std::optional<Ads> ads;               // the ad model, when the screen set one up
    int start_scene = 0;
    std::map<std::string, SettingsStore::Entry> settings;
    // What the store found when it opened the saves (damage, lost
    // settings), which it writes to the log in the first frame; a copy of
    // the settings has none of it to say.
    std::vector<std::pair<LogLevel, std::string>> store_said;
};

// A group of frames: `frames` of them, the last of which began with
// `events` fed in.
struct Frames {
    uint64_t frames = 0;
    std::vector<Event> events;
    int line = 0;  // where it starts in the file
};

struct End {
    uint64_t frames = 0;
    bool log_checked = false;  // false when the session's log outran its reader
    uint64_t log_lines = 0;
    uint64_t log_digest = 0;
    std::string outcome;
};

// ---- writing
std::string header_text(const Header& h);
// One group of frames, ending in a newline.
std::string frames_text(uint64_t frames, const std::vector<Event>& events);
std::string end_text(const End& e);
// "info", "warning", "error".
const char* level_name(LogLevel level);
// The shortest text that reads back as the very same double.
std::string number(double v);
// How a name is written: bare when it can be, else in double quotes with
// \" \\ \n \r \t and \xHH for other control bytes.
std::string word(std::string_view name);

}  // namespace uw::replay

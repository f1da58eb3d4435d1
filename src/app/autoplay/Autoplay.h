#pragma once
// `underworld autoplay [--mission N | --all] [--seed S] [--vehicle V]
// [--data-dir DIR] [--verbose] [--replay-out FILE]
// [--record DIR|FILE.mp4 [--every K] [--size WxH]]`: a bot plays the missions through the
// player's own inputs, from the loading scene, the main menu, mission
// selection and vehicle selection into the mission scene, and follows the
// mission's walkthrough there (Walkthroughs.h).
//
// It prints a line per mission ("mission 3: won in 212.4 s of game time,
// +2450 coins, 3 head shots", or why it was not won) and a closing tally
// ("10 of 10 missions won") on standard output, the same lines for the same
// seed; and on standard error how fast the game ran (game time per second
// of wall time) and the peak resident memory. It exits 0 when every
// mission it was asked to play was won, 1 otherwise, 2 for a bad command
// line. With --record, the frames of each mission it plays are pictures
// too (the 3D view's), taken without changing anything it prints.

#include <cstdint>
#include <optional>
#include <string>

#include "app/record/RecordOptions.h"

namespace autoplay {

// The frame the bot plays at, seconds: a phone's thirty frames a second.
inline constexpr double kFrameTime = 1.0 / 30;
// Game time a mission may take before the bot gives it up.
inline constexpr double kMissionSeconds = 600;

struct Options {
    int mission = 0;  // 0: every mission, in order (--all)
    uint64_t seed = 1;
    int vehicle = 1;
    // Where the saves are; none: a fresh directory of its own, removed
    // afterwards, so the bot never spends a player's coins.
    std::optional<std::string> data_dir;
    bool verbose = false;  // the game's diagnostic lines on standard error
    // Where the bot's session is kept as a replay; none: nowhere.
    std::optional<std::string> replay_out;
    // Where the pictures of the missions go; none: nowhere.
    std::optional<record::Options> record;
};

// The options after `underworld autoplay`; false with what is wrong.
bool parse_options(int argc, char** argv, Options& out, std::string& error);

int autoplay_command(int argc, char** argv);

}  // namespace autoplay

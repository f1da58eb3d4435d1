#pragma once
// What `underworld play`'s command line asks for, whichever screen plays.

#include <cstdint>
#include <optional>
#include <string>

// Where the game is played: in a window when a display is there (and the
// input is not a script), else in the terminal; or as asked.
enum class PlayScreen : uint8_t { Any, Window, Terminal };

struct PlayOptions {
    std::optional<std::string> data_dir;
    uint64_t seed = 1;
    bool verbose = false;  // show every diagnostic line, not only errors
    PlayScreen screen = PlayScreen::Any;
    // Where the session's replay goes; none: a new file in the replays
    // folder beside the saves.
    std::optional<std::string> replay_out;
};

// The options after `underworld play`; false with what is wrong.
bool parse_play_options(int argc, char** argv, PlayOptions& out, std::string& error);

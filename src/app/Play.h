#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct PlayOptions {
    std::optional<std::string> data_dir;
    uint64_t seed = 1;
    bool verbose = false;  // show every diagnostic line, not only errors
};

// Plays the game in the terminal from the loading scene; reads commands
// from standard input until it ends or the player quits.
int play_command(const PlayOptions& options);

#pragma once
// Runs a checked scenario script on a fresh engine with the game's content,
// the way a player and the platform would drive it, and reports what
// happened: every step with its frame and game time, the game's log lines,
// and a FILE:LINE line for every expectation or step that failed.

#include <functional>
#include <string>
#include <vector>

#include "app/scenario/Script.h"

namespace scenario {

struct RunOptions {
    // Where the settings store keeps its files; empty: a fresh temporary
    // directory, removed afterwards.
    std::string data_dir;
    // Receives what the run prints as it goes, if set.
    std::function<void(const std::string&)> echo;
};

struct RunResult {
    int passed = 0;
    int failed = 0;
    std::vector<std::string> failures;  // "FILE:LINE: ..."
    std::string output;                 // everything the run prints
    // Where the engine's clocks stood at the end: its real time (frames x
    // frame time), its game time, its frame count.
    double engine_seconds = 0;
    double game_seconds = 0;
    unsigned long long frames = 0;
};

RunResult run_script(const Script& script, const RunOptions& options);

}  // namespace scenario

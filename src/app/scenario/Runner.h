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
    // Where to begin: 0, or the step after a `restart`, on a fresh engine
    // in a fresh process; and what the runs before it counted, for the
    // tally.
    size_t first_step = 0;
    int passed_before = 0, failed_before = 0;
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
    // The step after the `restart` the run ended at, to go on from in a
    // process of its own; 0 when the script ran to its end.
    size_t resume_at = 0;
};

// Runs the script from options.first_step to its end or to its next
// `restart`. What one run leaves in memory (the game's singletons and
// statics) only a new process forgets: run each part in one of its own.
RunResult run_script(const Script& script, const RunOptions& options);

}  // namespace scenario

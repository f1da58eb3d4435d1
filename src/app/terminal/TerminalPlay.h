#pragma once
// `underworld play` in a terminal: in real time, full screen, when standard
// input and output are a terminal; line by line from a pipe or a script.

#include <string>
#include <vector>

#include "app/cli/PlayOptions.h"

namespace uw {
class Engine;
}

// Plays the game the engine runs (from its loading scene, its saves in
// `data_dir`); reads the player's keys or commands until the game ends or
// the player quits. `notices` are the program's own, shown first.
int terminal_play(uw::Engine& engine, const std::string& data_dir, const PlayOptions& options,
                  const std::vector<std::string>& notices);

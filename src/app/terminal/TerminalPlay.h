#pragma once
// `underworld play` in a terminal: in real time, full screen, when standard
// input and output are a terminal; line by line from a pipe or a script.

#include "app/cli/PlayOptions.h"

// Plays the game from the loading scene; reads the player's keys or
// commands until the game ends or the player quits.
int terminal_play(const PlayOptions& options);

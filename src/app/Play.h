#pragma once

#include "app/cli/PlayOptions.h"

// Plays the game from the loading scene on the screen a person plays on;
// reads the player's input until the game ends or the player quits.
int play_command(const PlayOptions& options);

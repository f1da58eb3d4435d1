// `underworld play`: the game on the screen a person plays on.
#include "app/Play.h"

#include "app/terminal/TerminalPlay.h"

int play_command(const PlayOptions& options) { return terminal_play(options); }

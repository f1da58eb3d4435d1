#pragma once
// `underworld play` in a window: SDL2 with an OpenGL ES 3.0 context, the
// 3D view with the scene's interface over it, the keys, the mouse, a
// gamepad and sound.

#include <string>
#include <vector>

#include "app/cli/PlayOptions.h"

namespace uw {
class Engine;
}

// Plays the game the engine runs until the player closes the window or the
// game quits; returns the program's exit status. -1 when no window could
// be opened (`why` says why): nothing of the game has run then.
int window_play(uw::Engine& engine, const PlayOptions& options, const std::vector<std::string>& notices,
                std::string& why);

#pragma once
// The game's content: its scenes by build index and its singletons, made
// known to an engine.

namespace uw {
class Engine;
}

// Registers every scene of the game (and the described types that scenarios
// may name) with the engine.
void register_content(uw::Engine& engine);

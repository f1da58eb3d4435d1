#pragma once
// The game's content: its scenes by build index and its singletons, made
// known to an engine.

#include <span>

#include "content/missions/Catalogue.h"

namespace uw {
class Engine;
}

// Registers every scene of the game (and the described types that scenarios
// may name) with the engine, with the missions of `catalogue` (the game's,
// or a test's longer one).
void register_content(uw::Engine& engine, std::span<const missions::Entry> catalogue = missions::kCatalogue);

#pragma once
// The mission scene (build index 4): one scene for all the missions. The
// mission manager switches on the mission being played and the player
// set-up of the chosen vehicle; each mission's content sits under
// "Levels/LevelN" and comes with the missions themselves.

#include <span>

#include "content/missions/Catalogue.h"

namespace uw {
class Engine;
class Scene;
}  // namespace uw

// The scene with a mission for each entry of `catalogue` (the game's, or a
// test's longer one).
void build_mission_scene(uw::Scene& scene, std::span<const missions::Entry> catalogue = missions::kCatalogue);
void register_mission_scene(uw::Engine& engine,
                            std::span<const missions::Entry> catalogue = missions::kCatalogue);

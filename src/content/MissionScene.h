#pragma once
// The mission scene (build index 4): one scene for all ten missions. The
// mission manager switches on the mission being played and the player
// set-up of the chosen vehicle; each mission's content sits under
// "Levels/LevelN" and comes with the missions themselves.

namespace uw {
class Engine;
class Scene;
}  // namespace uw

void build_mission_scene(uw::Scene& scene);
void register_mission_scene(uw::Engine& engine);

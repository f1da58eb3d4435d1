#pragma once
// Two small scenes that the scenario runner's own scripts drive: a menu with
// buttons, texts, a bar and a manager component that touches every platform
// model, and a second scene to load into. They are not part of the game.

namespace uw {
class SceneRegistry;
}

constexpr int kFixtureScene = 90;
constexpr int kFixtureNextScene = 91;

void register_scenario_fixtures(uw::SceneRegistry& scenes);

#pragma once
// Mission selection (build index 2): ten mission buttons on a carousel that
// scrolls sideways under a focus area, back and quit, and the loading panel.

namespace uw {
class Scene;
}

inline constexpr int kMissionCount = 10;

void build_mission_select_scene(uw::Scene& scene);

#pragma once
// Mission selection (build index 2): a button for each mission on a
// carousel that scrolls sideways under a focus area, back and quit, and the
// loading panel.

#include "content/missions/Catalogue.h"

namespace uw {
class Scene;
}

void build_mission_select_scene(uw::Scene& scene, int count = missions::kCount);

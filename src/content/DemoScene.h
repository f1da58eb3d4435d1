#pragma once

namespace uw {
class Scene;
}

// A small scene that exercises the runtime until the game's own scenes are
// in: a clock that ticks, a sequence that waits and a delayed call.
void build_demo_scene(uw::Scene& scene);

#pragma once
// The loading scene (build index 0): the first-run defaults before anything
// else touches the store, the consent question on the first run, the
// disclaimer, the instruction texts with their timed bar, then the menu.

namespace uw {
class Engine;
class Scene;
}  // namespace uw

void build_loading_scene(uw::Scene& scene);
void register_loading_scene(uw::Engine& engine);

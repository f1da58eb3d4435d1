#pragma once
// The loading scene (build index 0), as far as it goes yet: the first-run
// defaults come first, before anything there touches the store.

namespace uw {
class Engine;
class Scene;
}  // namespace uw

void build_loading_scene(uw::Scene& scene);
void register_loading_scene(uw::Engine& engine);

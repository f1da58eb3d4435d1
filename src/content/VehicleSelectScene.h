#pragma once
// Vehicle selection (build index 3): three vehicles with their spec panels,
// the browsing strip with a lock icon each, the price, buy and play
// controls, and the loading panel.

namespace uw {
class Scene;
}

void build_vehicle_select_scene(uw::Scene& scene);

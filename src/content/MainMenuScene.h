#pragma once
// The main menu (build index 1): play, free coins, the coin shop, the
// rating panel, more games, the privacy policy and the exit dialog.

namespace uw {
class Scene;
}

void build_main_menu_scene(uw::Scene& scene);

#pragma once
// The 3D view under the interface: the scene seen from its main camera,
// drawn into the window's game view.

#include <string>

#include "app/window/Painter.h"

namespace uw {
class Engine;
}

namespace window {

class WorldView {
public:
    bool init(std::string& error);
    // Draws the running scene's world into the target (the menus' scenes,
    // with no camera, get their backdrop).
    void draw(uw::Engine& engine, const Target& target);
};

}  // namespace window

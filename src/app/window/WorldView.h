#pragma once
// The 3D view under the interface: the scene seen from its main camera by
// the engine's renderer, drawn into the window's game view. The menus'
// scenes, with no camera, get a backdrop of their own. A build without the
// renderer shows the sky alone.

#include <memory>
#include <string>

#include "app/window/Painter.h"

namespace uw {
class Engine;
}

namespace window {

class WorldView {
public:
    WorldView();
    ~WorldView();
    WorldView(const WorldView&) = delete;
    WorldView& operator=(const WorldView&) = delete;

    // In the current GL ES 3.0 context.
    bool init(std::string& error);
    void draw(uw::Engine& engine, const Target& target);

private:
    struct Renderer;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace window

#include "app/window/WorldView.h"

#include "app/window/Gl.h"
#include "platform/core/Engine.h"
#include "platform/view/Camera.h"

namespace window {

bool WorldView::init(std::string& /*error*/) { return true; }

void WorldView::draw(uw::Engine& engine, const Target& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(target.x, target.y, target.width, target.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(target.x, target.y, target.width, target.height);
    // A sky where a camera looks at the world; the menus' dark backdrop.
    if (engine.active_scene() && uw::Camera::main())
        glClearColor(0.55f, 0.70f, 0.86f, 1);
    else
        glClearColor(0.07f, 0.09f, 0.13f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace window

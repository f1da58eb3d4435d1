#include "app/window/WorldView.h"

#include "app/window/Gl.h"
#include "platform/core/Engine.h"
#include "platform/view/Camera.h"
#ifdef UW_WINDOW_3D
#include "platform/render/Renderer.h"
#endif

namespace window {

struct WorldView::Renderer {
#ifdef UW_WINDOW_3D
    uw::render::Renderer gl;
#endif
};

WorldView::WorldView() = default;
WorldView::~WorldView() = default;

bool WorldView::init(std::string& error) {
#ifdef UW_WINDOW_3D
    renderer_ = std::make_unique<Renderer>();
    if (!renderer_->gl.init(error)) {
        error = "the 3D view cannot start: " + error;
        return false;
    }
#else
    (void)error;
#endif
    return true;
}

namespace {
void clear(const Target& target, float r, float g, float b) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(target.x, target.y, target.width, target.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(target.x, target.y, target.width, target.height);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}
}  // namespace

void WorldView::draw(uw::Engine& engine, const Target& target) {
    const uw::Scene* scene = engine.active_scene();
    if (!scene || !uw::Camera::main()) {
        // The menus' dark backdrop.
        clear(target, 0.07f, 0.09f, 0.13f);
        return;
    }
#ifdef UW_WINDOW_3D
    // The screen fade is the interface's to draw: it covers the HUD too.
    renderer_->gl.draw(*scene, {target.framebuffer, target.x, target.y, target.width, target.height}, {});
#else
    clear(target, 0.55f, 0.70f, 0.86f);
#endif
}

}  // namespace window

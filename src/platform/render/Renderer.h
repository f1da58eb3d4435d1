#pragma once
// The engine's 3D view: draws a scene's looks, its particles, its sky and
// the screen fade from the scene's main camera (where it stands, its
// vertical field of view, its clipping distances; the width over height of
// the target) into a viewport of an OpenGL ES 3.0 framebuffer. Knows
// nothing of windows or of the game: the same renderer serves a window,
// a test and a recording.
//
// It reads the scene and never changes it, and it owns every GL resource
// it uses; nothing in the scene holds GL state. Only what the camera's
// frustum holds is drawn, and the parts are drawn instanced, one draw per
// primitive and material in view, so the draws of a frame do not grow with
// the number of things (stats() says so).
//
// Make it, init() it and draw with it while one GL ES 3.0 context is
// current on the calling thread, the same one each time; destroy it while
// that context is still current. A draw leaves the context with no
// program, vertex array or buffer bound, blending, depth and scissor tests
// and face culling off, and the target's framebuffer bound.

#include <memory>
#include <string>

#include "platform/render/Frame.h"

namespace uw {
class Scene;
}

namespace uw::render {

// A GL framebuffer (0: the current context's default one) and the viewport
// in it, in pixels from its bottom-left corner.
struct Target {
    unsigned framebuffer = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

struct FrameStats {
    int draw_calls = 0;
    int instances = 0;  // primitives drawn, particles included
    int culled = 0;     // looks outside the camera's frustum, not drawn
};

struct Overlay {
    // 0..1 black over the picture: the caller reads it from the screen fade.
    float fade = 0;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // In the current GL ES 3.0 context; false and why (no context, too old
    // a GL, a shader the driver refused).
    bool init(std::string& error);
    bool ready() const;
    // The scene from its main camera; with no main camera, black. Nothing
    // is drawn before init() or into an empty viewport.
    void draw(const Scene& scene, const Target& target, const Overlay& overlay = {});
    const FrameStats& stats() const { return stats_; }
    // What the last draw gathered, for a look at what it held.
    const Frame& frame() const { return frame_; }

private:
    struct Gpu;
    void draw_sky(const View& view);
    void draw_looks();
    void draw_fade(float fade);
    std::unique_ptr<Gpu> gpu_;
    Frame frame_;
    FrameStats stats_;
};

}  // namespace uw::render

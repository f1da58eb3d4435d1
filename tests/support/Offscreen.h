#pragma once
// Pictures for tests: an off-screen GL ES context and the renderer in it,
// drawing a scene and reading its pixels back. Where no GL context can be
// made at all (a machine without Mesa), a test skips with the reason.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/OffscreenContext.h"
#include "platform/render/Renderer.h"

namespace uw::testing {

class Offscreen {
public:
    // False, with why_not() saying why, when there is nothing to draw with.
    bool open(int width, int height, int samples = 1) {
        context_ = render::OffscreenContext::open(width, height, why_not_, samples);
        if (!context_) return false;
        renderer_ = std::make_unique<render::Renderer>();
        if (renderer_->init(why_not_)) return true;
        renderer_.reset();
        context_.reset();
        return false;
    }
    const std::string& why_not() const { return why_not_; }
    render::Image draw(const Scene& scene, const render::Overlay& overlay = {}) {
        renderer_->draw(scene, context_->target(), overlay);
        return context_->read_pixels();
    }
    const render::FrameStats& stats() const { return renderer_->stats(); }
    render::Renderer& renderer() { return *renderer_; }
    render::OffscreenContext& context() { return *context_; }

private:
    std::string why_not_;
    std::unique_ptr<render::OffscreenContext> context_;
    std::unique_ptr<render::Renderer> renderer_;  // goes first, while its context is current
};

}  // namespace uw::testing

// In a test body: open the pictures or skip the test with the reason.
#define UW_OPEN_OR_SKIP(offscreen, width, height)                                                 \
    do {                                                                                          \
        if (!(offscreen).open(width, height)) GTEST_SKIP() << "no GL: " << (offscreen).why_not(); \
    } while (false)

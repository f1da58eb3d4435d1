#pragma once
// A GL ES 3.0 context with no display at all (EGL's surfaceless platform
// on Mesa, else EGL's device platform, else its default display), made
// current on the calling thread, and an off-screen framebuffer of any size
// to draw into: for tests, recordings and snapshots. With `samples` above
// 1 the framebuffer is multisampled and read_pixels() resolves it.
//
// One thread uses it; the context is current from open() until the
// context is destroyed, unless the caller makes another one current.

#include <memory>
#include <string>

#include "platform/render/Image.h"
#include "platform/render/Renderer.h"

namespace uw::render {

class OffscreenContext {
public:
    static constexpr int kLargest = 8192;  // pixels a side

    // None, and why in `error`, when no context can be made here or the
    // size is not 1 to kLargest pixels a side.
    static std::unique_ptr<OffscreenContext> open(int width, int height, std::string& error, int samples = 1);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The whole framebuffer.
    Target target() const;
    // Makes this context current again on the calling thread.
    bool make_current() const;
    Image read_pixels() const;
    // The driver's own name for itself: "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string renderer_name() const;

private:
    OffscreenContext() = default;
    bool make_framebuffer(std::string& error);
    void* display_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0, samples_ = 1;
    unsigned framebuffer_ = 0, colour_ = 0, depth_ = 0;
    unsigned resolved_ = 0, resolved_colour_ = 0;  // multisampled: the picture read back
};

}  // namespace uw::render

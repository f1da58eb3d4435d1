// The one file of the recording that draws: with the 3D view in the build,
// through the renderer in an off-screen context; without it, every picture
// is refused with the reason.

#include "app/record/Hud.h"
#include "app/record/Recording.h"
#include "app/record/Sinks.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/packages/fade/ScreenFade.h"

#ifdef UW_PICTURES_3D
#include "platform/render/Image.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/Renderer.h"
#endif

namespace record {

#ifdef UW_PICTURES_3D

namespace {
// Smooth edges: a picture is looked at, and a frame costs little more.
constexpr int kSamples = 4;
}  // namespace

struct Pictures::Gl {
    std::unique_ptr<uw::render::OffscreenContext> context;
    std::unique_ptr<uw::render::Renderer> renderer;  // goes first, while its context is current
};

bool built_in() { return true; }

Pictures::Pictures() = default;
Pictures::~Pictures() {
    if (gl_ && gl_->context) gl_->context->make_current();
}

bool Pictures::ready(int width, int height, std::string& error) {
    if (gl_ && gl_->context->width() == width && gl_->context->height() == height) {
        if (gl_->context->make_current()) return true;
        error = "the GL context is lost";
        return false;
    }
    if (gl_) gl_->context->make_current();
    gl_.reset();
    auto gl = std::make_unique<Gl>();
    gl->context = uw::render::OffscreenContext::open(width, height, error, kSamples);
    if (!gl->context) gl->context = uw::render::OffscreenContext::open(width, height, error);
    if (!gl->context) {
        error = "nothing draws here: " + error;
        return false;
    }
    gl->renderer = std::make_unique<uw::render::Renderer>();
    if (!gl->renderer->init(error)) {
        error = "the 3D view cannot start: " + error;
        return false;
    }
    gl_ = std::move(gl);
    return true;
}

bool Pictures::draw(const uw::Engine& engine, int width, int height, std::vector<uint8_t>& rgba,
                    std::string& error) {
    if (!ready(width, height, error)) return false;
    const uw::Scene* scene = engine.active_scene();
    if (!scene) {
        rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        return true;
    }
    // The fade is read, never made: ScreenFade::instance() would add one.
    uw::render::Overlay overlay;
    if (const auto* fade = scene->find_first<uw::ScreenFade>()) overlay.fade = fade->opacity();
    gl_->renderer->draw(*scene, gl_->context->target(), overlay);
    rgba = gl_->context->read_pixels().rgba;
    draw_hud(*scene, rgba, width, height);
    return true;
}

bool write_picture(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                   std::string& error) {
    const uw::render::Image image{width, height, rgba};
    return uw::render::write_png(path, image, error);
}

#else

namespace {
constexpr const char* kNotBuilt = "pictures need the 3D view, which this build does not have";
}  // namespace

struct Pictures::Gl {};

bool built_in() { return false; }

Pictures::Pictures() = default;
Pictures::~Pictures() = default;

bool Pictures::ready(int, int, std::string& error) {
    error = kNotBuilt;
    return false;
}

bool Pictures::draw(const uw::Engine&, int width, int height, std::vector<uint8_t>&, std::string& error) {
    return ready(width, height, error);
}

bool write_picture(const std::string&, const std::vector<uint8_t>&, int, int, std::string& error) {
    error = kNotBuilt;
    return false;
}

#endif

bool Pictures::write(const uw::Engine& engine, const std::string& path, int width, int height,
                     std::string& error) {
    std::vector<uint8_t> rgba;
    return draw(engine, width, height, rgba, error) && write_picture(path, rgba, width, height, error);
}

}  // namespace record

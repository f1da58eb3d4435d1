// The one file of the recording that draws: with the 3D view in the build,
// through the renderer in an off-screen context, the scene's own interface
// over it as the window draws it; without it, every picture is refused
// with the reason.

#include "app/record/Recording.h"
#include "app/record/Sinks.h"
#include "platform/core/Engine.h"

#ifdef UW_PICTURES_3D
#include "app/window/Fonts.h"
#include "app/window/Painter.h"
#include "app/window/WindowSession.h"
#include "app/window/WorldView.h"
#include "platform/render/Image.h"
#include "platform/render/OffscreenContext.h"
#include "platform/services/RecordingAdService.h"
#endif

namespace record {

#ifdef UW_PICTURES_3D

namespace {
// Smooth edges: a picture is looked at, and a frame costs little more.
constexpr int kSamples = 4;

// The window's reading of a game, for its pictures. The session sets how
// the ad model plays rewarded videos, as a player's window does; a picture
// must change nothing in the game it shows, so that is put back.
std::unique_ptr<window::WindowSession> interface_of(uw::Engine& engine) {
    auto* ads = dynamic_cast<uw::RecordingAdService*>(engine.find_service<uw::AdService>());
    const auto mode = ads ? ads->rewarded() : uw::RecordingAdService::Rewarded::Complete;
    const double after = ads ? ads->rewarded_after() : 0;
    auto session = std::make_unique<window::WindowSession>(engine);
    if (ads) ads->set_rewarded(mode, after);
    return session;
}
}  // namespace

// Made in its context and gone before it (members go last to first).
struct Pictures::Gl {
    std::unique_ptr<uw::render::OffscreenContext> context;
    window::WorldView world;
    window::Painter painter;
    window::Fonts fonts;
    std::unique_ptr<window::WindowSession> ui;
    const uw::Engine* ui_of = nullptr;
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
    // The interface's reading of the game goes on at the new size: what
    // opened over what stays so, as in a window dragged to another size.
    std::unique_ptr<window::WindowSession> ui;
    const uw::Engine* ui_of = nullptr;
    if (gl_) {
        gl_->context->make_current();
        ui = std::move(gl_->ui);
        ui_of = gl_->ui_of;
    }
    gl_.reset();
    auto gl = std::make_unique<Gl>();
    gl->ui = std::move(ui);
    gl->ui_of = ui_of;
    gl->context = uw::render::OffscreenContext::open(width, height, error, kSamples);
    if (!gl->context) gl->context = uw::render::OffscreenContext::open(width, height, error);
    if (!gl->context) {
        error = "nothing draws here: " + error;
        return false;
    }
    if (!gl->world.init(error)) return false;
    if (!gl->painter.init(error) || !gl->fonts.init(gl->painter, error)) {
        error = "the interface cannot be drawn: " + error;
        return false;
    }
    gl_ = std::move(gl);
    return true;
}

bool Pictures::draw(uw::Engine& engine, int width, int height, std::vector<uint8_t>& rgba,
                    std::string& error) {
    if (!ready(width, height, error)) return false;
    if (!gl_->ui || gl_->ui_of != &engine) {
        gl_->ui = interface_of(engine);
        gl_->ui_of = &engine;
    }
    const uw::render::Target t = gl_->context->target();
    const window::Target target{t.framebuffer, t.x, t.y, t.width, t.height};
    gl_->world.draw(engine, target);
    gl_->ui->draw(gl_->painter, gl_->fonts, target);
    rgba = gl_->context->read_pixels().rgba;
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

bool Pictures::draw(uw::Engine&, int width, int height, std::vector<uint8_t>&, std::string& error) {
    return ready(width, height, error);
}

bool write_picture(const std::string&, const std::vector<uint8_t>&, int, int, std::string& error) {
    error = kNotBuilt;
    return false;
}

#endif

bool Pictures::write(uw::Engine& engine, const std::string& path, int width, int height, std::string& error) {
    std::vector<uint8_t> rgba;
    return draw(engine, width, height, rgba, error) && write_picture(path, rgba, width, height, error);
}

}  // namespace record

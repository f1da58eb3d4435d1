#include "platform/render/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace uw::render {

namespace {

bool has_extension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// The display to draw on with no window system: Mesa's surfaceless one,
// else the first device, else whatever EGL offers by default.
EGLDisplay headless_display() {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display && has_extension(client, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    }
    auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (get_platform_display && query_devices && has_extension(client, "EGL_EXT_platform_device")) {
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (query_devices(8, devices, &count) && count > 0) {
            EGLDisplay d = get_platform_display(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    return EGL_NO_DISPLAY;
}

// Drawing only into framebuffers of its own, the context needs no
// configuration where the display lets it go without; else any that
// renders OpenGL ES 3.
bool choose_config(EGLDisplay display, EGLConfig& config) {
    if (has_extension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
        config = EGL_NO_CONFIG_KHR;
        return true;
    }
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLint count = 0;
    return eglChooseConfig(display, wanted, &config, 1, &count) && count > 0;
}

std::string egl_error(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::open(int width, int height, std::string& error,
                                                         int samples) {
    if (width < 1 || height < 1 || width > kLargest || height > kLargest) {
        error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels: each side must be 1 to " + std::to_string(kLargest);
        return nullptr;
    }
    std::unique_ptr<OffscreenContext> c(new OffscreenContext());
    c->width_ = width;
    c->height_ = height;
    c->samples_ = std::clamp(samples, 1, 16);
    EGLDisplay display = headless_display();
    if (display == EGL_NO_DISPLAY) {
        error = "no EGL display to draw on without a window system (is Mesa's libgl1-mesa-dri installed?)";
        return nullptr;
    }
    c->display_ = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = egl_error("eglBindAPI(OpenGL ES)");
        return nullptr;
    }
    EGLConfig config = nullptr;
    if (!choose_config(display, config)) {
        error = egl_error("choosing an OpenGL ES 3 configuration");
        return nullptr;
    }
    const EGLint context_wanted[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_wanted);
    if (context == EGL_NO_CONTEXT) {
        error = egl_error("creating an OpenGL ES 3.0 context");
        return nullptr;
    }
    c->context_ = context;
    if (!c->make_current()) {
        error = egl_error("making the context current without a surface");
        return nullptr;
    }
    if (!c->make_framebuffer(error)) return nullptr;
    return c;
}

bool OffscreenContext::make_framebuffer(std::string& error) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width_ > largest || height_ > largest) {
        error = "the GL draws at most " + std::to_string(largest) + " pixels a side";
        return false;
    }
    GLint most_samples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &most_samples);
    samples_ = std::min(samples_, std::max(1, static_cast<int>(most_samples)));
    const GLsizei samples = samples_ > 1 ? samples_ : 0;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && samples > 0) {
        glGenFramebuffers(1, &resolved_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolved_);
        glGenRenderbuffers(1, &resolved_colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolved_colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolved_colour_);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (!complete) {
        error = "the off-screen framebuffer of " + std::to_string(width_) + " x " + std::to_string(height_) +
                " is not complete";
        return false;
    }
    return true;
}

OffscreenContext::~OffscreenContext() {
    auto display = static_cast<EGLDisplay>(display_);
    if (context_ && make_current()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const GLuint framebuffers[] = {framebuffer_, resolved_};
        const GLuint renderbuffers[] = {colour_, depth_, resolved_colour_};
        glDeleteFramebuffers(2, framebuffers);
        glDeleteRenderbuffers(3, renderbuffers);
    }
    if (display != EGL_NO_DISPLAY) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_) eglDestroyContext(display, static_cast<EGLContext>(context_));
        // The display stays initialised: EGL has one per process, and
        // another context may still draw on it.
    }
}

Target OffscreenContext::target() const { return {framebuffer_, 0, 0, width_, height_}; }

bool OffscreenContext::make_current() const {
    return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(context_)) == EGL_TRUE;
}

Image OffscreenContext::read_pixels() const {
    Image image;
    image.width = width_;
    image.height = height_;
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> bottom_up(row * static_cast<size_t>(height_));
    GLuint from = framebuffer_;
    if (resolved_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = resolved_;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, from);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    image.rgba.resize(bottom_up.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(image.rgba.data() + static_cast<size_t>(y) * row,
                    bottom_up.data() + static_cast<size_t>(height_ - 1 - y) * row, row);
    return image;
}

std::string OffscreenContext::renderer_name() const {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

}  // namespace uw::render

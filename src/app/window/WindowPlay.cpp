#include "app/window/WindowPlay.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "app/terminal/PlayClock.h"
#include "app/window/Audio.h"
#include "app/window/Fonts.h"
#include "app/window/Gl.h"
#include "app/window/Painter.h"
#include "app/window/WindowSession.h"
#include "app/window/WorldView.h"
#include "platform/core/Engine.h"

namespace window {

namespace {

// The phone's landscape screen: the game view keeps its proportions, with
// bars where the window is wider or taller.
constexpr float kAspect = 16.0f / 9.0f;
// Pictures at most this often when the display does not pace them.
constexpr double kMinFrameSeconds = 1.0 / 60.0;

// SDL's milliseconds, which wrap after 49 days.
bool later(Uint32 a, Uint32 b) { return static_cast<int32_t>(a - b) > 0; }
double seconds_between(Uint32 from, Uint32 to) { return static_cast<double>(to - from) / 1000.0; }

bool key_of(SDL_Keycode k, Key& out) {
    switch (k) {
        case SDLK_w:
            out = Key::W;
            return true;
        case SDLK_a:
            out = Key::A;
            return true;
        case SDLK_s:
            out = Key::S;
            return true;
        case SDLK_d:
            out = Key::D;
            return true;
        case SDLK_UP:
            out = Key::Up;
            return true;
        case SDLK_DOWN:
            out = Key::Down;
            return true;
        case SDLK_LEFT:
            out = Key::Left;
            return true;
        case SDLK_RIGHT:
            out = Key::Right;
            return true;
        case SDLK_SPACE:
            out = Key::Space;
            return true;
        default:
            return false;
    }
}

bool action_of(SDL_Keycode k, Uint16 mod, Action& out) {
    switch (k) {
        case SDLK_r:
            out = Action::Reload;
            return true;
        case SDLK_e:
            out = Action::Vehicle;
            return true;
        case SDLK_q:
            out = Action::Weapon;
            return true;
        case SDLK_z:
            out = Action::AutoAim;
            return true;
        case SDLK_x:
            out = Action::AutoHeadShot;
            return true;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            out = Action::Back;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            out = Action::Next;
            return true;
        case SDLK_TAB:
            out = (mod & KMOD_SHIFT) ? Action::PreviousButton : Action::NextButton;
            return true;
        case SDLK_h:
        case SDLK_F1:
            out = Action::Keys;
            return true;
        default:
            return false;
    }
}

bool pad_axis_of(Uint8 a, PadAxis& out) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            out = PadAxis::LeftX;
            return true;
        case SDL_CONTROLLER_AXIS_LEFTY:
            out = PadAxis::LeftY;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            out = PadAxis::RightX;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            out = PadAxis::RightY;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            out = PadAxis::LeftTrigger;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            out = PadAxis::RightTrigger;
            return true;
        default:
            return false;
    }
}

bool pad_button_of(Uint8 b, PadButton& out) {
    static constexpr std::pair<int, PadButton> kButtons[] = {
        {SDL_CONTROLLER_BUTTON_A, PadButton::A},
        {SDL_CONTROLLER_BUTTON_B, PadButton::B},
        {SDL_CONTROLLER_BUTTON_X, PadButton::X},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
        {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::Right},
    };
    for (const auto& [sdl, ours] : kButtons)
        if (sdl == b) {
            out = ours;
            return true;
        }
    return false;
}

// The window, its GL context and SDL, given back in order.
struct Sdl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::vector<SDL_GameController*> pads;
    bool started = false;
    ~Sdl() {
        for (SDL_GameController* p : pads) SDL_GameControllerClose(p);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (started) SDL_Quit();
    }
};

bool open_window(Sdl& sdl, std::string& why) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        why = SDL_GetError();
        return false;
    }
    sdl.started = true;
    // SDL falls back on drawing nowhere; a player asked for a window to see.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && *asked)) {
        why = "no display to open it on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    sdl.window = SDL_CreateWindow("underworld", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl.window) {
        why = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(sdl.window, 320, 180);
    sdl.context = SDL_GL_CreateContext(sdl.window);
    if (!sdl.context || SDL_GL_MakeCurrent(sdl.window, sdl.context) != 0) {
        why = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return false;
    }
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strstr(version, "OpenGL ES 3") == nullptr) {
        why = std::string("the display offers ") + (version ? version : "no GL") + ", not OpenGL ES 3";
        return false;
    }
    // Pictures at the display's rate where it paces them.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    return true;
}

// The largest rectangle of the phone's proportions in the drawable, centred.
Target game_view(SDL_Window* window) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    Target t;
    if (w <= 0 || h <= 0) return t;
    if (static_cast<float>(w) / static_cast<float>(h) > kAspect) {
        t.height = h;
        t.width = static_cast<int>(std::lround(static_cast<float>(h) * kAspect));
    } else {
        t.width = w;
        t.height = static_cast<int>(std::lround(static_cast<float>(w) / kAspect));
    }
    t.x = (w - t.width) / 2;
    t.y = (h - t.height) / 2;
    return t;
}

// A point of the window (its own coordinates) in the game view's pixels,
// from its top left.
void to_view(SDL_Window* window, const Target& view, int wx, int wy, float& x, float& y) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1;
    const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1;
    x = static_cast<float>(wx) * sx - static_cast<float>(view.x);
    // The view's y counts from the drawable's bottom.
    y = static_cast<float>(wy) * sy - static_cast<float>(dh - view.y - view.height);
}

class WindowLoop {
public:
    WindowLoop(uw::Engine& engine, Sdl& sdl, const PlayOptions& options)
        : engine_(engine), sdl_(sdl), options_(options), session_(engine), sound_(mixer_) {}

    bool init(std::string& why) {
        if (!painter_.init(why) || !fonts_.init(painter_, why) || !world_.init(why)) return false;
        // No sound is no reason not to play: the game goes on silently, and
        // says so once.
        if (std::string silent; !mixer_.open(silent)) {
            const std::string line = "no audio device (" + silent + "): the game plays silently";
            std::fprintf(stderr, "underworld play: %s\n", line.c_str());
            session_.notify(line, 8);
        }
        return true;
    }
    WindowSession& session() { return session_; }
    int run();
    // Play on a test's clock (see terminal/PlayClock.h): each stretch waits
    // for the keys and clicks it counts on, runs its game time frame by
    // frame as fast as they go, draws, and says so ("window: clock N").
    int run_driven(terminal::ClockLines& clock);

private:
    // One frame's worth of the loop but the picture: the game's time, what
    // it wrote, what the window did, the sound.
    void tick(double real_seconds);
    // The window's events until `ms` pass or `until` holds.
    void pump(int ms, const std::function<bool()>& until);
    void handle(const SDL_Event& e);
    void window_event(const SDL_WindowEvent& e);
    void report_log();
    void report(const WindowSession::Cues& cues);
    void draw();

    uw::Engine& engine_;
    Sdl& sdl_;
    const PlayOptions& options_;
    Painter painter_;
    Fonts fonts_;
    WorldView world_;
    WindowSession session_;
    Mixer mixer_;
    SoundView sound_;
    Target view_;
    bool quit_ = false;
    bool turning_ = false;
    uint64_t presses_ = 0;  // keys and mouse buttons gone down or up, repeats aside
    uint64_t log_seen_ = 0;
    int scene_ = -1;
};

void WindowLoop::report(const WindowSession::Cues& cues) {
    // With --verbose the window says what it did too, apart from the
    // game's lines: the scene on show and the buttons pressed.
    if (!options_.verbose) return;
    if (const uw::Scene* s = engine_.active_scene(); s && s->build_index() != scene_) {
        scene_ = s->build_index();
        std::fprintf(stderr, "window: scene %d (%s)\n", scene_, s->name().c_str());
    }
    for (const std::string& path : cues.clicked) std::fprintf(stderr, "window: pressed %s\n", path.c_str());
    std::fflush(stderr);
}

void WindowLoop::window_event(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            session_.set_hidden(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            session_.set_hidden(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            session_.release_all();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        default:
            break;
    }
}

void WindowLoop::handle(const SDL_Event& e) {
    float x = 0, y = 0;
    if (((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && !e.key.repeat) || e.type == SDL_MOUSEBUTTONDOWN ||
        e.type == SDL_MOUSEBUTTONUP)
        ++presses_;
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            window_event(e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.keysym.sym == SDLK_F11) {
                const bool full = (SDL_GetWindowFlags(sdl_.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                SDL_SetWindowFullscreen(sdl_.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                break;
            }
            Key k{};
            if (key_of(e.key.keysym.sym, k)) {
                // A held key repeats; it is one press until it goes up.
                if (!e.key.repeat) session_.key(k, down);
                break;
            }
            if (down && !e.key.repeat && e.key.keysym.sym == SDLK_m) {
                sound_.toggle_mute();
                session_.notify(sound_.muted() ? "sound off (M turns it on)" : "sound on");
                break;
            }
            Action a{};
            if (down && !e.key.repeat && action_of(e.key.keysym.sym, e.key.keysym.mod, a)) session_.action(a);
            break;
        }
        case SDL_MOUSEMOTION:
            if (turning_) {
                session_.mouse_turn(static_cast<float>(e.motion.xrel));
            } else {
                to_view(sdl_.window, view_, e.motion.x, e.motion.y, x, y);
                session_.pointer_move(x, y);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_RIGHT) {
                // The right button held turns the player with the mouse.
                turning_ = down && session_.hud().in_mission;
                SDL_SetRelativeMouseMode(turning_ ? SDL_TRUE : SDL_FALSE);
                break;
            }
            if (e.button.button != SDL_BUTTON_LEFT) break;
            to_view(sdl_.window, view_, e.button.x, e.button.y, x, y);
            if (down)
                session_.pointer_down(x, y);
            else
                session_.pointer_up(x, y);
            break;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.y != 0) session_.action(Action::Weapon);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) sdl_.pads.push_back(pad);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            PadAxis a{};
            if (pad_axis_of(e.caxis.axis, a))
                session_.pad_axis(a, static_cast<float>(e.caxis.value) / 32767.0f);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            PadButton b{};
            if (pad_button_of(e.cbutton.button, b))
                session_.pad_button(b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        default:
            break;
    }
}

void WindowLoop::report_log() {
    // The game's errors on the screen and on standard error; with --verbose
    // every line it writes, as it writes them.
    const uw::LogLines fresh = engine_.log().since(log_seen_);
    log_seen_ = engine_.log().written();
    for (const uw::LogLine& l : fresh) {
        if (!options_.verbose && l.level != uw::LogLevel::Error) continue;
        const std::string line = uw::Log::format(l);
        std::fprintf(stderr, "%s\n", line.c_str());
        if (l.level == uw::LogLevel::Error) session_.notify(line);
    }
    std::fflush(stderr);
}

void WindowLoop::draw() {
    view_ = game_view(sdl_.window);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl_.window, &w, &h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (view_.width > 0 && view_.height > 0) {
        world_.draw(engine_, view_);
        // What came in while the world was drawn is read with its moment,
        // to land on its own frames once this picture is up.
        SDL_PumpEvents();
        session_.draw(painter_, fonts_, view_);
    }
    SDL_GL_SwapWindow(sdl_.window);
}

void WindowLoop::tick(double real_seconds) {
    session_.advance(real_seconds);
    report_log();
    const WindowSession::Cues cues = session_.take_cues();
    report(cues);
    sound_.follow(engine_, session_, static_cast<int>(cues.clicked.size()), cues.typed);
}

void WindowLoop::pump(int ms, const std::function<bool()>& until) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    SDL_Event e;
    while (!quit_ && !until()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) break;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min<long long>(left, 10)))) handle(e);
    }
    while (SDL_PollEvent(&e)) handle(e);
}

int WindowLoop::run() {
    using Clock = std::chrono::steady_clock;
    view_ = game_view(sdl_.window);
    Uint32 last = SDL_GetTicks();
    while (!quit_ && !session_.wants_quit()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // Each event lands on the frames of the moment it came, not of
            // the moment it is read: read only once a slow picture is done,
            // a tap would be held for the whole picture.
            if (const Uint32 at = e.common.timestamp; later(at, last)) {
                session_.advance(seconds_between(last, at));
                last = at;
            }
            handle(e);
        }
        if (quit_) break;
        const auto now = Clock::now();
        const Uint32 ticks = SDL_GetTicks();
        tick(later(ticks, last) ? seconds_between(last, ticks) : 0);
        last = later(ticks, last) ? ticks : last;
        if (session_.hidden()) {
            // Nothing to draw; wait for the window to come back.
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetTicks();
            continue;
        }
        draw();
        // Where the display does not pace the pictures, the loop does.
        const double spent = std::chrono::duration<double>(Clock::now() - now).count();
        if (spent < kMinFrameSeconds)
            std::this_thread::sleep_for(std::chrono::duration<double>(kMinFrameSeconds - spent));
    }
    return 0;
}

int WindowLoop::run_driven(terminal::ClockLines& clock) {
    view_ = game_view(sdl_.window);
    draw();
    uint64_t stretches = 0;
    while (!quit_ && !session_.wants_quit()) {
        double seconds = 0;
        uint64_t presses = 0;
        terminal::ClockLines::Got got = terminal::ClockLines::Got::Nothing;
        while (!quit_ && got == terminal::ClockLines::Got::Nothing) {
            pump(0, [] { return true; });
            got = clock.next(20, seconds, presses);
        }
        if (quit_ || got == terminal::ClockLines::Got::Over) break;
        pump(static_cast<int>(terminal::ClockLines::kKeysWait * 1000), [&] { return presses_ >= presses; });
        // Frame by frame: the events that come meanwhile land between frames.
        const double frame = engine_.frame_time();
        for (double left = seconds; left > 1e-9 && !quit_ && !session_.wants_quit(); left -= frame) {
            pump(0, [] { return true; });
            tick(std::min(left, frame));
        }
        draw();
        glFinish();
        std::fprintf(stderr, "window: clock %llu\n", static_cast<unsigned long long>(++stretches));
        std::fflush(stderr);
    }
    if (!clock.failure().empty()) {
        std::fprintf(stderr, "underworld play: %s\n", clock.failure().c_str());
        return 2;
    }
    return 0;
}

}  // namespace

}  // namespace window

int window_play(uw::Engine& engine, const PlayOptions& options, const std::vector<std::string>& notices,
                std::string& why) {
    window::Sdl sdl;
    if (!window::open_window(sdl, why)) return -1;
    auto loop = std::make_unique<window::WindowLoop>(engine, sdl, options);
    if (!loop->init(why)) return -1;
    for (const std::string& n : notices) loop->session().notify(n, 10);
    loop->session().notify("H shows the keys", 6);
    const int fd = terminal::ClockLines::from_environment(why);
    if (fd == -2) {
        std::fprintf(stderr, "underworld play: %s\n", why.c_str());
        return 2;
    }
    if (fd >= 0) {
        terminal::ClockLines clock(fd);
        return loop->run_driven(clock);
    }
    return loop->run();
}

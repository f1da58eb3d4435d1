#pragma once
// A game played in a window: the player's keys, mouse and gamepad become
// the engine's input, clicks and touches press the buttons where they are
// drawn, the engine runs whole frames at its own frame rate of real time,
// and each picture is the 3D view with the scene's own interface over it.
//
// The session knows no window system: the program feeds it events in the
// game view's pixels and the time that passed, and gives it a GL target to
// draw into. Drawing reads the game and never changes it, so the same
// inputs on the same frames give the same log whether or how often it
// draws.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/terminal/FramePacer.h"
#include "app/terminal/MissionHud.h"
#include "app/terminal/Notices.h"
#include "app/terminal/ShapeCache.h"
#include "app/window/Controls.h"
#include "app/window/Painter.h"
#include "app/window/UiLayout.h"
#include "platform/core/Object.h"

namespace uw {
class Button;
class Collider;
class Engine;
class GameObject;
}  // namespace uw

namespace window {

class Fonts;
class UiPainter;

// What a key does in a window besides moving the player.
enum class Action : uint8_t {
    Reload,        // R
    Vehicle,       // E: get in or out
    Weapon,        // Q, the wheel: the next weapon
    AutoAim,       // Z
    AutoHeadShot,  // X
    Back,          // Esc: the back key, and pause and resume in a mission
    Next,          // Enter: a dialog's Next, or the highlighted button
    NextButton,    // Tab: the highlight to the next button
    PreviousButton,
    Up,  // the highlight by the arrows, in menus
    Down,
    Left,
    Right,
    Keys,  // H, F1: the keys, shown over the game
};

// The controls, for the keys screen (and the README): what for, and the keys
// (a row with no heading goes on with the one above).
std::vector<std::pair<std::string, std::string>> window_key_help();

// Where the window's own pieces of the HUD lie on a view of `width` x
// `height` pixels at `k` pixels a canvas unit: the weapon readout, in the
// bottom row between the minimap and the advert banner's strip.
PixelBox weapon_readout_box(float width, float height, float k);
PixelBox banner_strip_box(float width, float height, float k);

enum class PadButton : uint8_t {
    A,
    B,
    X,
    Y,
    LeftShoulder,
    RightShoulder,
    Start,
    Back,
    Up,
    Down,
    Left,
    Right
};

class WindowSession {
public:
    explicit WindowSession(uw::Engine& engine);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // ---- from the player
    void key(Key k, bool down);
    void action(Action a);
    // The pointer, in pixels of the game's view from its top left.
    void pointer_move(float x, float y);
    void pointer_down(float x, float y);
    void pointer_up(float x, float y);
    // The mouse moved while its right button turns the player.
    void mouse_turn(float dx) { controls_.mouse_turn(dx); }
    void pad_axis(PadAxis a, float v) { controls_.pad_axis(a, v); }
    void pad_button(PadButton b, bool down);
    // The window lost the keyboard and the mouse: nothing stays held.
    void release_all();

    // ---- time: runs the engine's frames for the real time that passed, at
    // most a tenth of a second of them at once, so a stalled window slows
    // the game rather than rushing it. Hidden, the game holds still.
    void advance(double real_seconds);
    void set_hidden(bool hidden);
    bool hidden() const { return hidden_; }
    // The keys screen holds the game still, as a phone app does when not in
    // front; any key or click goes back.
    bool showing_keys() const { return keys_shown_; }

    // ---- the picture: the interface over whatever the target holds (the
    // 3D view drawn first), the game's view `width` x `height` pixels.
    void draw(Painter& painter, Fonts& fonts, const Target& target);
    // What the next picture reads of the game for a view of that many
    // pixels (draw does it first): the layout, the HUD, whom the crosshair
    // is on.
    void look(float width, float height);

    void notify(const std::string& text, double seconds = terminal::kNoticeSeconds);
    bool wants_quit() const { return quit_; }

    // ---- what the last picture showed (tests read these too)
    const UiLayout& layout() const { return layout_; }
    const terminal::MissionHud& hud() const { return hud_; }
    const Controls& controls() const { return controls_; }
    // What the game plays on its own (a click, a line typed), for the sound.
    struct Cues {
        std::vector<std::string> clicked;  // the paths of the buttons pressed
        int typed = 0;
    };
    Cues take_cues();

private:
    void step_frame();
    Drive drive() const;
    std::vector<uw::Button*> on_show() const;
    void click(uw::Button* b);
    // A button that feeds a virtual button, pressed as a finger would.
    void touch(uw::Button& b);
    void move_highlight(Action a);
    void find_target();
    void draw_hud(Painter& painter, UiPainter& ui, float width, float height);
    void draw_notices(Painter& painter, UiPainter& ui, float width, float height);
    void draw_keys(Painter& painter, UiPainter& ui, float width, float height);

    uw::Engine& engine_;
    UiLayout layout_;
    terminal::MissionHud hud_;
    terminal::Labels labels_;
    terminal::Notices notices_;
    Controls controls_;
    terminal::ShapeCache shapes_;
    std::vector<uw::Ref<uw::Collider>> colliders_;
    const void* colliders_scene_ = nullptr;
    int colliders_age_ = 0;

    terminal::FramePacer pacer_;
    bool hidden_ = false;
    bool keys_shown_ = false;
    bool quit_ = false;
    float width_ = 0, height_ = 0;

    // The pointer and what it is on.
    float px_ = -1, py_ = -1;
    bool pointer_in_ = false;
    uw::Ref<uw::GameObject> pressed_;    // the button a press went down on
    uw::Ref<uw::GameObject> highlight_;  // the button the keys chose
    Cues cues_;
    std::unordered_map<uint64_t, std::string> texts_;  // the texts of the last picture
};

}  // namespace window

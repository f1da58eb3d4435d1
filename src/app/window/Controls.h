#pragma once
// The player's hands on a desktop, turned into the engine's input frame by
// frame: held keys (a key counts from the moment it goes down until it goes
// up; a window reports both, so nothing is guessed), the mouse and a
// gamepad.
//
// On foot the character walks where its camera looks and turns toward
// where it walks, its camera following its heading; so turning is a small
// sideways push of the stick each frame, by the angle to turn that frame
// (never more than the character turns in a frame), while the walk key
// pushes forward. The turn keys turn at a steady rate, the mouse (with its
// right button held) and the right stick by how far they move; the back
// key turns the player around. At the wheel the keys are the pedals and
// the steering, held for as long as they are held.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace uw {
class Engine;
}

namespace window {

enum class Key : uint8_t {
    W,
    A,
    S,
    D,
    Up,
    Down,
    Left,
    Right,
    Space,
    Count,
};

enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// What the controls drive this frame.
struct Drive {
    bool on = false;  // at the wheel of a car or on a motorbike
    bool car = false;
    // The handbrake's virtual button; empty when the vehicle has none.
    std::string handbrake;
};

class Controls {
public:
    // Degrees a second the turn keys turn the player on foot.
    static constexpr float kKeyTurnRate = 200;
    // Degrees of turn per pixel of mouse travel, and per second at the
    // right stick's full push.
    static constexpr float kMouseTurn = 0.25f;
    static constexpr float kStickTurnRate = 240;
    // A gamepad stick or trigger pushed less than this counts as at rest.
    static constexpr float kDeadZone = 0.2f;

    void key(Key k, bool down);
    bool held(Key k) const { return keys_[static_cast<size_t>(k)]; }
    // The mouse moved `dx` pixels sideways while turning.
    void mouse_turn(float dx) { pending_turn_ += dx * kMouseTurn; }
    // The left mouse button fires while held, when it went down on the
    // game's view rather than on a button.
    void mouse_fire(bool down) { mouse_fire_ = down; }
    void pad_axis(PadAxis a, float v);
    // Turns the player around (the back key on foot, a pull back on the
    // left stick).
    void turn_around();
    // Everything let go: the window lost the keyboard and mouse.
    void release_all();

    // Sets the engine's axes and held buttons for the next frame, which
    // lasts `frame_seconds`; `turn_per_frame` is the most the character can
    // turn in that frame, degrees.
    void apply(uw::Engine& engine, const Drive& drive, float frame_seconds, float turn_per_frame);

private:
    float axis(PadAxis a) const { return pad_[static_cast<size_t>(a)]; }
    static void set_button(uw::Engine& engine, std::string_view name, bool& now, bool want);

    std::array<bool, static_cast<size_t>(Key::Count)> keys_{};
    std::array<float, static_cast<size_t>(PadAxis::Count)> pad_{};
    float pending_turn_ = 0;  // degrees still to turn, from the mouse and the back key
    bool mouse_fire_ = false;
    bool stick_back_ = false;
    bool fire_on_ = false, handbrake_on_ = false;
    std::string handbrake_name_;
};

}  // namespace window

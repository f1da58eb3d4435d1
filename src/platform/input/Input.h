#pragma once
// The player's input: virtual buttons (the on-screen touch buttons, by
// name), keys, the pointer cursor, and the movement and fire controls.
//
// Presses and releases arrive between frames (from the platform, a test or
// a scenario) and are latched once per frame, in the engine's input phase,
// so every component sees the same input for the whole frame. A virtual
// button reads "pressed" in the frame its press is latched, "released" in
// exactly the frame its press ends, and "held" from the one to the other.
// A press and its release that arrive before the same frame are latched in
// two frames, so a quick tap is never lost.
//
// What the platform gives it between frames (not what game code asks of
// it) is heard by the engine's feed listener: the replay recorder.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/CallLog.h"
#include "platform/core/Service.h"
#include "platform/math/Math.h"

namespace uw {

class Engine;

class Input : public Service {
public:
    // The Android back key.
    static constexpr std::string_view kBackKey = "Escape";
    // The movement axes and the fire button of characters and vehicles.
    static constexpr std::string_view kHorizontal = "Horizontal";
    static constexpr std::string_view kVertical = "Vertical";
    static constexpr std::string_view kFire = "Fire";
    // The weapon change of a character: the next or the previous weapon
    // it carries, on the frame the press begins.
    static constexpr std::string_view kNextWeapon = "NextWeapon";
    static constexpr std::string_view kPreviousWeapon = "PreviousWeapon";
    // A character's reload of the weapon in hand, on the frame the press
    // begins: the reload key where the screen has no reload button.
    static constexpr std::string_view kReload = "Reload";

    Input() = default;
    explicit Input(Engine&) {}

    // ---- from the platform (take effect at the next latch)
    void press(std::string_view button);
    void release(std::string_view button);
    void key_down(std::string_view key);
    void key_up(std::string_view key);
    // Axes are analogue sticks: they hold their value until changed,
    // kept within -1..1.
    void set_axis(std::string_view axis, float value);

    // ---- what the game reads this frame
    bool button_pressed(std::string_view button) const;  // press began this frame
    bool button_held(std::string_view button) const;
    bool button_released(std::string_view button) const;  // press ended this frame
    bool key_held(std::string_view key) const;
    bool key_went_down(std::string_view key) const;
    bool key_went_up(std::string_view key) const;
    bool back_key_held() const { return key_held(kBackKey); }
    float axis(std::string_view axis) const;
    // (Horizontal, Vertical), each -1..1.
    Vec2 movement() const { return {axis(kHorizontal), axis(kVertical)}; }
    bool fire_held() const { return button_held(kFire); }

    // The pointer cursor, as the game last set it.
    bool cursor_visible() const { return cursor_visible_; }
    bool cursor_locked() const { return cursor_locked_; }
    void set_cursor_visible(bool v) { cursor_visible_ = v; }
    void set_cursor_locked(bool l) { cursor_locked_ = l; }

    // Every latched change: "press Enter", "release Enter", "key down Escape".
    const CallLog& calls() const { return calls_; }

    void on_input_latch() override;

private:
    struct Edge {
        bool held = false;
        bool went_down = false;
        bool went_up = false;
    };
    struct Pending {
        bool key;
        bool down;
        std::string name;
    };
    static const Edge* find(const std::map<std::string, Edge, std::less<>>& m, std::string_view name);
    void queue(bool key, bool down, std::string_view name);

    std::map<std::string, Edge, std::less<>> buttons_;
    std::map<std::string, Edge, std::less<>> keys_;
    std::map<std::string, float, std::less<>> axes_;
    std::vector<Pending> pending_;
    bool cursor_visible_ = true;
    bool cursor_locked_ = false;
    CallLog calls_;
};

}  // namespace uw

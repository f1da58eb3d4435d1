#include "app/window/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace window {

namespace {
float dead(float v) { return std::fabs(v) < Controls::kDeadZone ? 0.0f : v; }
float on(bool b) { return b ? 1.0f : 0.0f; }
// The light push that turns the character while it barely moves.
constexpr float kTurningPush = 0.05f;
}  // namespace

void Controls::key(Key k, bool down) {
    if (k == Key::Count) return;
    auto& now = keys_[static_cast<size_t>(k)];
    // On foot the back keys turn the player around once a press; at the
    // wheel they are the brake, held (apply reads them).
    if (down && !now && (k == Key::S || k == Key::Down)) turn_around();
    now = down;
}

void Controls::pad_axis(PadAxis a, float v) {
    if (a == PadAxis::Count) return;
    pad_[static_cast<size_t>(a)] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    if (a == PadAxis::LeftY) {
        // Pulled back past the middle: a turn around, once a pull.
        const bool back = v > 0.6f;
        if (back && !stick_back_) turn_around();
        stick_back_ = back;
    }
}

void Controls::turn_around() {
    // Half a turn, unless one is under way already.
    if (std::fabs(pending_turn_) < 90) pending_turn_ = 180;
}

void Controls::release_all() {
    keys_.fill(false);
    pad_.fill(0);
    pending_turn_ = 0;
    mouse_fire_ = false;
    stick_back_ = false;
}

void Controls::set_button(uw::Engine& engine, std::string_view name, bool& now, bool want) {
    if (name.empty() || now == want) return;
    uw::Input& input = engine.service<uw::Input>();
    if (want)
        input.press(name);
    else
        input.release(name);
    now = want;
}

void Controls::apply(uw::Engine& engine, const Drive& drive, float frame_seconds, float turn_per_frame) {
    uw::Input& input = engine.service<uw::Input>();
    const bool forward = held(Key::W) || held(Key::Up);
    const bool back = held(Key::S) || held(Key::Down);
    const bool left = held(Key::A) || held(Key::Left);
    const bool right = held(Key::D) || held(Key::Right);
    if (drive.on) {
        // The pedals and the wheel, held; the triggers press them part way.
        pending_turn_ = 0;
        const float throttle = std::max(on(forward), dead(axis(PadAxis::RightTrigger)));
        const float brake = std::max(on(back), dead(axis(PadAxis::LeftTrigger)));
        const float steer = std::clamp(on(right) - on(left) + dead(axis(PadAxis::LeftX)), -1.0f, 1.0f);
        input.set_axis(uw::Input::kVertical, std::clamp(throttle - brake, -1.0f, 1.0f));
        input.set_axis(uw::Input::kHorizontal, steer);
        if (handbrake_name_ != drive.handbrake) set_button(engine, handbrake_name_, handbrake_on_, false);
        handbrake_name_ = drive.handbrake;
        set_button(engine, handbrake_name_, handbrake_on_, held(Key::Space));
        set_button(engine, uw::Input::kFire, fire_on_, false);
        return;
    }
    set_button(engine, handbrake_name_, handbrake_on_, false);
    // The angle to turn this frame: the keys at their rate, the stick by its
    // push, and what the mouse and the back key left to turn.
    float turn = (on(right) - on(left)) * kKeyTurnRate * frame_seconds +
                 dead(axis(PadAxis::RightX)) * kStickTurnRate * frame_seconds +
                 dead(axis(PadAxis::LeftX)) * kKeyTurnRate * frame_seconds;
    const float most = std::max(0.0f, turn_per_frame);
    const float from_pending = std::clamp(pending_turn_, -most, most);
    pending_turn_ -= from_pending;
    turn = std::clamp(turn + from_pending, -most, most);
    const float walk = std::max(on(forward), std::max(0.0f, -dead(axis(PadAxis::LeftY))));
    float push = walk;
    if (push <= 0 && turn != 0) push = kTurningPush;
    const float radians = turn * 0.017453292f;
    input.set_axis(uw::Input::kHorizontal, push * std::sin(radians));
    input.set_axis(uw::Input::kVertical, push * std::cos(radians));
    const bool fire = held(Key::Space) || mouse_fire_ || dead(axis(PadAxis::RightTrigger)) > 0;
    set_button(engine, uw::Input::kFire, fire_on_, fire);
}

}  // namespace window

#include "platform/input/Input.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>

#include "platform/core/Engine.h"

namespace uw {

namespace {

// What the platform gives the input is heard by the engine's listener.
void feed(FedInput::Kind kind, std::string_view name, float value = 0) {
    Engine* e = Engine::current_or_null();
    if (e && e->hears_feed()) e->feed({kind, name, value, nullptr});
}

}  // namespace

void Input::press(std::string_view button) {
    feed(FedInput::Kind::Press, button);
    queue(false, true, button);
}
void Input::release(std::string_view button) {
    feed(FedInput::Kind::Release, button);
    queue(false, false, button);
}
void Input::key_down(std::string_view key) {
    feed(FedInput::Kind::KeyDown, key);
    queue(true, true, key);
}
void Input::key_up(std::string_view key) {
    feed(FedInput::Kind::KeyUp, key);
    queue(true, false, key);
}

void Input::queue(bool key, bool down, std::string_view name) {
    pending_.push_back({key, down, std::string(name)});
}

void Input::set_axis(std::string_view axis, float value) {
    const float v = std::isnan(value) ? 0.0f : clamp(value, -1.0f, 1.0f);
    auto it = axes_.find(axis);
    // A stick held where it is changes nothing, so it is not heard; -0 is
    // not 0 to the game's trigonometry, so the bits are what count.
    const float before = it == axes_.end() ? 0.0f : it->second;
    if (std::bit_cast<uint32_t>(before) != std::bit_cast<uint32_t>(v)) feed(FedInput::Kind::Axis, axis, v);
    if (it == axes_.end())
        axes_.emplace(std::string(axis), v);
    else
        it->second = v;
}

const Input::Edge* Input::find(const std::map<std::string, Edge, std::less<>>& m, std::string_view name) {
    auto it = m.find(name);
    return it == m.end() ? nullptr : &it->second;
}

bool Input::button_pressed(std::string_view b) const {
    const Edge* e = find(buttons_, b);
    return e && e->went_down;
}
bool Input::button_held(std::string_view b) const {
    const Edge* e = find(buttons_, b);
    return e && e->held;
}
bool Input::button_released(std::string_view b) const {
    const Edge* e = find(buttons_, b);
    return e && e->went_up;
}
bool Input::key_held(std::string_view k) const {
    const Edge* e = find(keys_, k);
    return e && e->held;
}
bool Input::key_went_down(std::string_view k) const {
    const Edge* e = find(keys_, k);
    return e && e->went_down;
}
bool Input::key_went_up(std::string_view k) const {
    const Edge* e = find(keys_, k);
    return e && e->went_up;
}

float Input::axis(std::string_view a) const {
    auto it = axes_.find(a);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::on_input_latch() {
    // Edge flags last for one latch, so they are cleared before new changes are applied; held
    // carries over.
    for (auto* m : {&buttons_, &keys_})
        for (auto& [name, e] : *m) e.went_down = e.went_up = false;

    // One change per button and frame; the rest waits for the next latch.
    std::vector<Pending> later;
    // The bool keeps a key and a button of the same name apart.
    std::set<std::pair<bool, std::string>> changed;
    for (Pending& p : pending_) {
        // Deferring in order keeps the sequence: press, release, press of one free button takes
        // three latches.
        if (changed.count({p.key, p.name})) {
            later.push_back(std::move(p));
            continue;
        }
        Edge& e = (p.key ? keys_ : buttons_)[p.name];
        // Dropped without entering `changed`, so a real change behind it can still latch now: for
        // a held button, a queued press then release gives the release this frame.
        if (p.down == e.held) continue;  // a press of a held button, a release of a free one
        changed.insert({p.key, p.name});
        e.held = p.down;
        (p.down ? e.went_down : e.went_up) = true;
        calls_.add(
            std::string(p.key ? (p.down ? "key down " : "key up ") : (p.down ? "press " : "release ")) +
            p.name);
    }
    pending_ = std::move(later);
}

}  // namespace uw

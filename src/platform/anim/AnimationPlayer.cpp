/*
 * Keeps one playback state per clip and moves them forward lazily. Playback calls and state reads
 * go through sync(), which matches the states to the clips, then hands the game time elapsed since
 * clock_ to advance(). That moves fade weights first and clip times after. play(), cross_fade()
 * and stop() change states only after this catch-up, so elapsed time is charged to what was
 * playing before. States, fade and clock are mutable because const reads catch up too.
 */
#include "platform/anim/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace uw {

namespace {
// With no engine the fallback comes back; sync() passes its own clock, so it then sees no time
// elapsed.
double now_or(double fallback) {
    Engine* e = Engine::current_or_null();
    return e ? e->time() : fallback;
}

// Weight and time are cleared with the flag, so a stopped clip reads as contributing nothing and
// standing at its start.
void stop_state(AnimationState& s) {
    s.enabled = false;
    s.weight = 0;
    s.time = 0;
}
}  // namespace

// The new clip gets its state at the next sync(), which notices that the counts differ.
AnimationPlayer& AnimationPlayer::add_clip(std::string name, float length, WrapMode wrap, float speed) {
    clips.push_back({std::move(name), length, speed, wrap});
    return *this;
}

void AnimationPlayer::on_create() {
    // The clock must start at the present, or the game time before creation would count as
    // elapsed.
    clock_ = now_or(clock_);
    if (!default_clip.empty()) play(default_clip);
}

void AnimationPlayer::on_enable() {
    // Syncing while running_ is still false moves the clock over the disabled period without
    // advancing a clip. In the other order, the whole pause would be played at once.
    sync();
    running_ = true;
}

void AnimationPlayer::on_disable() {
    // Here running_ is still true, so the time up to this moment is played before the freeze.
    sync();
    running_ = false;
}

void AnimationPlayer::on_frame() { sync(); }

void AnimationPlayer::sync() const {
    // States and clips are paired by index, so names and order must match before advance() runs. A
    // changed length, speed or wrap needs no rebuild, as those are read from the clip at each
    // step.
    bool same = states_.size() == clips.size();
    for (size_t i = 0; same && i < clips.size(); ++i) same = states_[i].name == clips[i].name;
    if (!same) {
        // The scene changed the clips: keep what each named clip was doing.
        std::vector<AnimationState> next;
        next.reserve(clips.size());
        for (const AnimationClip& c : clips) {
            auto it = std::find_if(states_.begin(), states_.end(),
                                   [&](const AnimationState& s) { return s.name == c.name; });
            next.push_back(it != states_.end() ? *it : AnimationState{c.name, false, 0, 0});
        }
        states_ = std::move(next);
        // The fade's target and starting weights are indexes into the old order and could now
        // point at other clips. Surviving states keep the weights they had reached.
        fade_ = {};
    }
    const double now = now_or(clock_);
    if (running_ && now > clock_) advance(now - clock_);
    // The clock never runs backwards; if game time drops, clips stand still until it passes the
    // old mark.
    clock_ = std::max(clock_, now);
}

void AnimationPlayer::advance(double dt) const {
    if (fade_.on) {
        fade_.elapsed += dt;
        // Frame times add up in floating point: eighteen frames of 1/60 s
        // make a fade of 0.3 s, not a hair less.
        const double t = fade_.elapsed + kTimeEpsilon >= fade_.length ? 1.0 : fade_.elapsed / fade_.length;
        // Weights are computed from the starting values, not from the last step, so frame rate
        // does not bend the line. With A at 1 and B at 0, 0.15 s into a 0.3 s fade to B gives t =
        // 0.5 and both weigh 0.5.
        for (size_t i = 0; i < states_.size(); ++i) {
            if (!states_[i].enabled) continue;
            const float to = static_cast<int>(i) == fade_.target ? 1.0f : 0.0f;
            states_[i].weight = static_cast<float>(fade_.from[i] + (to - fade_.from[i]) * t);
        }
        if (t >= 1.0) {
            fade_.on = false;
            for (size_t i = 0; i < states_.size(); ++i)
                if (static_cast<int>(i) != fade_.target) stop_state(states_[i]);
        }
    }
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = states_[i];
        if (!s.enabled) continue;
        const AnimationClip& c = clips[i];
        // A negative length counts as zero, which also keeps the bounds of the clamp below in
        // order.
        const double length = std::max(0.0f, c.length);
        double time = s.time + dt * c.speed;
        switch (c.wrap) {
            case WrapMode::Once:
                // A negative speed ends the clip when its time falls below 0.
                if (time + kTimeEpsilon >= length || time < 0) {
                    stop_state(s);
                    if (fade_.on) fade_.from[i] = 0;
                    continue;
                }
                break;
            case WrapMode::Loop:
                // fmod keeps the sign of the time, so backward play needs the correction below:
                // with length 2, a time of 2.5 becomes 0.5, and -0.5 becomes 1.5. A zero length
                // stays at 0 instead of dividing by it.
                time = length > 0 ? std::fmod(time, length) : 0.0;
                if (time < 0) time += length;
                break;
            case WrapMode::Clamp:
                time = std::clamp(time, 0.0, length);
                break;
        }
        s.time = static_cast<float>(time);
    }
}

int AnimationPlayer::index_of(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

void AnimationPlayer::missing(std::string_view what, std::string_view name) const {
    if (Engine* e = Engine::current_or_null())
        e->log().error(Engine::describe(this) + ": no clip \"" + std::string(name) + "\" to " +
                       std::string(what));
}

bool AnimationPlayer::play(const std::string& name) {
    sync();
    const int i = index_of(name);
    if (i < 0) {
        missing("play", name);
        return false;
    }
    // A fade left on would overwrite the weights set below at the next advance.
    fade_ = {};
    for (size_t j = 0; j < states_.size(); ++j)
        if (static_cast<int>(j) != i) stop_state(states_[j]);
    AnimationState& s = states_[static_cast<size_t>(i)];
    if (!s.enabled) s.time = 0;
    s.enabled = true;
    s.weight = 1;
    return true;
}

bool AnimationPlayer::cross_fade(const std::string& name, float fade_length) {
    // Written as a negation so that NaN, like zero and negative lengths, becomes a hard switch and
    // never reaches the division in advance().
    if (!(fade_length > 0)) return play(name);
    sync();
    const int i = index_of(name);
    if (i < 0) {
        missing("cross-fade to", name);
        return false;
    }
    if (fade_.on && fade_.target == i) return true;
    AnimationState& s = states_[static_cast<size_t>(i)];
    // The clip already has full weight; only if no other clip is enabled is there nothing to fade.
    if (!fade_.on && s.enabled && s.weight >= 1) {
        bool alone = true;
        for (size_t j = 0; alone && j < states_.size(); ++j)
            alone = static_cast<int>(j) == i || !states_[j].enabled;
        if (alone) return true;
    }
    // A clip still fading out is enabled, so it keeps its time and weight and turns back without a
    // jump.
    if (!s.enabled) {
        s.enabled = true;
        s.time = 0;
        s.weight = 0;
    }
    fade_.on = true;
    fade_.target = i;
    fade_.length = fade_length;
    fade_.elapsed = 0;
    // Starting from the present weights lets one fade interrupt another smoothly: A and B at 0.5
    // each, faded to C, stand at 0.25, 0.25 and 0.5 halfway through.
    fade_.from.assign(states_.size(), 0.0f);
    for (size_t j = 0; j < states_.size(); ++j)
        if (states_[j].enabled) fade_.from[j] = states_[j].weight;
    return true;
}

void AnimationPlayer::stop() {
    sync();
    fade_ = {};
    for (AnimationState& s : states_) stop_state(s);
}

const std::vector<AnimationState>& AnimationPlayer::states() const {
    sync();
    return states_;
}

// The pointer leads into states_, so it is good only until a change in the clips makes sync()
// replace that vector.
const AnimationState* AnimationPlayer::state(std::string_view name) const {
    sync();
    const int i = index_of(name);
    return i < 0 ? nullptr : &states_[static_cast<size_t>(i)];
}

bool AnimationPlayer::is_playing() const {
    sync();
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

bool AnimationPlayer::is_playing(std::string_view name) const {
    const AnimationState* s = state(name);
    return s && s->enabled;
}

std::string AnimationPlayer::current_clip() const {
    sync();
    const AnimationState* best = nullptr;
    // In a fade between two clips the answer changes around the midpoint, when the incoming weight
    // overtakes the outgoing one.
    for (const AnimationState& s : states_)
        if (s.enabled && (!best || s.weight > best->weight)) best = &s;
    return best ? best->name : std::string();
}

// Read straight from the clip, without a sync and without dividing by speed.
float AnimationPlayer::clip_length(std::string_view name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return c.length;
    missing("measure", name);
    return 0;
}

bool AnimationPlayer::has_clip(std::string_view name) const {
    return std::any_of(clips.begin(), clips.end(), [&](const AnimationClip& c) { return c.name == name; });
}

bool AnimationPlayer::fading() const {
    sync();
    return fade_.on;
}

UW_DESCRIBE(AnimationClip, NoBase) {
    d.field("name", &AnimationClip::name)
        .field("length", &AnimationClip::length)
        .field("speed", &AnimationClip::speed)
        .field("wrapMode", &AnimationClip::wrap);
}

UW_DESCRIBE(AnimationState, NoBase) {
    d.field("name", &AnimationState::name)
        .field("enabled", &AnimationState::enabled)
        .field("weight", &AnimationState::weight)
        .field("time", &AnimationState::time);
}

UW_DESCRIBE(AnimationPlayer, Component) {
    // The states field is bound to the stored vector, as the last sync() left it, while the two
    // properties catch up first. The cast picks the one-argument overload, which uses the default
    // fade.
    d.field("clips", &AnimationPlayer::clips)
        .field("clip", &AnimationPlayer::default_clip)
        .field("states", &AnimationPlayer::states_)
        .property<bool>("isPlaying", [](AnimationPlayer& a) { return a.is_playing(); })
        .property<std::string>("playing", [](AnimationPlayer& a) { return a.current_clip(); })
        .op("Play", &AnimationPlayer::play)
        .op("CrossFade",
            static_cast<bool (AnimationPlayer::*)(const std::string&)>(&AnimationPlayer::cross_fade))
        .op("Stop", &AnimationPlayer::stop);
}

}  // namespace uw

#include "app/window/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "app/terminal/UiScreen.h"
#include "app/window/WindowSession.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Sound.h"
#include "platform/core/Engine.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ShootableWeapon.h"

namespace window {

namespace {

constexpr float kMaster = 0.55f;
// Keys of the window's own voices, apart from any handle's.
constexpr uint64_t kMenuMusic = 1;

void on_audio(void* self, Uint8* stream, int bytes) {
    static_cast<Mixer*>(self)->mix(reinterpret_cast<float*>(stream),
                                   bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

// ---- the mixer

Mixer::~Mixer() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (device_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Mixer::open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = Synth::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = on_audio;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = have.freq > 0 ? have.freq : Synth::kRate;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Mixer::lock() const {
    if (device_) SDL_LockAudioDevice(device_);
}
void Mixer::unlock() const {
    if (device_) SDL_UnlockAudioDevice(device_);
}

// With no device nothing is kept: no voice would ever end.
void Mixer::start(uint64_t key, const Clip& clip, float volume, float pitch, bool game) {
    if (!device_) return;
    lock();
    std::erase_if(voices_, [&](const Voice& v) { return key != 0 && v.key == key; });
    voices_.push_back({key, &clip, 0, volume, pitch, game, false});
    unlock();
}

void Mixer::set(uint64_t key, float volume, float pitch) {
    lock();
    for (Voice& v : voices_)
        if (v.key == key) {
            v.volume = volume;
            v.pitch = pitch;
        }
    unlock();
}

void Mixer::stop(uint64_t key) {
    lock();
    std::erase_if(voices_, [&](const Voice& v) { return v.key == key; });
    unlock();
}

bool Mixer::has(uint64_t key) const {
    lock();
    const bool found =
        std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.key == key; });
    unlock();
    return found;
}

std::vector<uint64_t> Mixer::keys() const {
    std::vector<uint64_t> out;
    lock();
    for (const Voice& v : voices_)
        if (v.key != 0) out.push_back(v.key);
    unlock();
    return out;
}

void Mixer::clear() {
    lock();
    voices_.clear();
    unlock();
}

void Mixer::once(const Clip& clip, float volume, float pitch) {
    if (!device_) return;
    lock();
    // A burst of the same sound keeps to a few voices at once.
    int same = 0;
    for (const Voice& v : voices_) same += v.key == 0 && v.clip == &clip ? 1 : 0;
    if (same < 6) voices_.push_back({0, &clip, 0, volume, pitch, false, false});
    unlock();
}

void Mixer::set_game_paused(bool paused) {
    lock();
    game_paused_ = paused;
    unlock();
}

void Mixer::set_muted(bool muted) {
    lock();
    muted_ = muted;
    unlock();
}

void Mixer::suspend(bool suspended) {
    if (device_) SDL_PauseAudioDevice(device_, suspended ? 1 : 0);
}

void Mixer::mix(float* out, int frames) {
    std::fill(out, out + static_cast<ptrdiff_t>(frames) * 2, 0.0f);
    const double step_rate = static_cast<double>(Synth::kRate) / rate_;
    const auto count = static_cast<size_t>(frames);
    for (Voice& v : voices_) {
        if (v.done || !v.clip || v.clip->samples.empty() || (v.game && game_paused_)) continue;
        const std::vector<float>& s = v.clip->samples;
        const double n = static_cast<double>(s.size());
        const double step = step_rate * std::clamp(v.pitch, 0.1f, 4.0f);
        const float gain = muted_ ? 0.0f : v.volume * kMaster;
        for (size_t i = 0; i < count; ++i) {
            if (v.position >= n) {
                if (!v.clip->loop) {
                    v.done = true;
                    break;
                }
                v.position = std::fmod(v.position, n);
            }
            const auto k = static_cast<size_t>(v.position);
            const float f = static_cast<float>(v.position - static_cast<double>(k));
            const float a = s[k], b = s[k + 1 < s.size() ? k + 1 : (v.clip->loop ? 0 : k)];
            const float x = (a + (b - a) * f) * gain;
            out[2 * i] += x;
            out[2 * i + 1] += x;
            v.position += step;
        }
    }
    // Sounds played once leave when they end; a game voice stays until the
    // game stops its source.
    std::erase_if(voices_, [](const Voice& v) { return v.done && v.key == 0; });
    for (size_t i = 0; i < count * 2; ++i) out[i] = std::tanh(out[i]);
}

// ---- following the game

void SoundView::toggle_mute() {
    muted_ = !muted_;
    mixer_.set_muted(muted_);
}

void SoundView::follow(uw::Engine& engine, const WindowSession& session, int clicks, int typed) {
    mixer_.suspend(session.hidden());
    for (int k = 0; k < std::min(clicks, 3); ++k) mixer_.once(synth_.clip("Click"), 0.7f);
    if (typed > 0) mixer_.once(synth_.clip("Type"), 0.5f);
    // The menus have music of their own; the mission plays the game's.
    const int scene = engine.active_scene_index();
    const bool menus = scene >= 0 && !session.hud().in_mission;
    if (menus && !mixer_.has(kMenuMusic)) mixer_.start(kMenuMusic, synth_.clip("MenuMusic"), 0.8f, 1, false);
    if (!menus && mixer_.has(kMenuMusic)) mixer_.stop(kMenuMusic);
    if (scene != scene_) {
        scene_ = scene;
        weapon_ = {};
        health_ = -1;
    }
    follow_player(session);
    follow_sources(engine, session);
}

void SoundView::follow_sources(uw::Engine& engine, const WindowSession& session) {
    const uw::Sound& sound = engine.service<uw::Sound>();
    mixer_.set_game_paused(sound.paused());
    // The vehicle driven: its engine's pitch follows its speed.
    float pitch = 1;
    bool bike = false;
    if (const uw::GameObject* o = session.hud().followed.get()) {
        if (const auto* car = o->get_component<uw::CarController>())
            pitch = 0.6f + 1.6f * std::min(1.0f, std::fabs(car->speed()) / std::max(1.0f, car->max_speed));
        else if (const auto* m = o->get_component<uw::MotorbikeController>();
                 m && m->is_active_and_enabled()) {
            bike = true;
            pitch = 0.7f + 1.5f * std::min(1.0f, std::fabs(m->speed()) / 25.0f);
        }
    }
    std::unordered_map<uint64_t, Followed> now;
    for (uw::AudioSource* s : sound.playing()) {
        const uint64_t key = terminal::handle_key(s);
        if (key == 0) continue;
        const bool engine_sound = s->clip == "Engine";
        const float p = engine_sound ? pitch : 1.0f;
        float volume = std::clamp(std::isfinite(s->volume) ? s->volume : 0.0f, 0.0f, 1.0f);
        // Footsteps are heard while the player walks.
        if (s->clip == "Steps" && !walking_) volume = 0;
        const auto was = followed_.find(key);
        const bool restarted = was == followed_.end() || s->played_seconds() + 1e-4f < was->second.played;
        if (restarted || !mixer_.has(key)) {
            const std::string clip = engine_sound && bike ? "BikeEngine" : s->clip;
            if (restarted || synth_.clip(clip).loop) mixer_.start(key, synth_.clip(clip), volume, p, true);
        } else {
            mixer_.set(key, volume, p);
        }
        now[key] = {s->played_seconds(), true};
    }
    // A source that stopped stops its sound.
    for (uint64_t key : mixer_.keys())
        if (key != kMenuMusic && !now.contains(key)) mixer_.stop(key);
    followed_.swap(now);
}

void SoundView::follow_player(const WindowSession& session) {
    const terminal::MissionHud& hud = session.hud();
    const uw::Character* c = hud.character.get();
    if (!c) {
        walking_ = false;
        return;
    }
    const uw::Vec3 at = c->game_object().transform().position();
    walking_ = c->game_object().active_in_hierarchy() && (at - last_at_).length() > 0.01f;
    last_at_ = at;
    // Its shots, its reloads and the hits it takes.
    const uw::Inventory* inv = c->game_object().get_component<uw::Inventory>();
    const uw::ShootableWeapon* w = inv ? inv->equipped.get() : nullptr;
    if (w != weapon_.get()) {
        weapon_ = const_cast<uw::ShootableWeapon*>(w);
        last_shot_ = w ? w->last_fire_time() : -1;
        reloading_ = w && w->is_reloading();
    }
    if (w) {
        if (w->last_fire_time() != last_shot_) {
            last_shot_ = w->last_fire_time();
            mixer_.once(synth_.clip("Shot"), 0.8f);
        }
        if (w->is_reloading() && !reloading_) mixer_.once(synth_.clip("Reload"), 0.8f);
        reloading_ = w->is_reloading();
    }
    if (hud.has_health) {
        const float now = hud.health + hud.shield;
        if (health_ >= 0 && now < health_ - 0.01f) mixer_.once(synth_.clip("Hit"), 0.8f);
        health_ = now;
    }
}

}  // namespace window

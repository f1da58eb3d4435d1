#pragma once
// The game heard: a mixer on the audio device (SDL) and what it plays,
// read from the game each loop: the audio sources that play (each clip
// synthesized, at the source's volume, the car's and the motorbike's
// engine rising with their speed), and the sounds of what the window sees
// (the player's own shots, reloads and hits, clicks, the typewriter, the
// menus' music). Paused sound pauses the game's sources; the window hidden
// stops everything; muted, nothing is heard. With no audio device the game
// plays silently.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/window/Synth.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace uw {
class Engine;
class ShootableWeapon;
}  // namespace uw

namespace window {

class WindowSession;

class Mixer {
public:
    Mixer() = default;
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Opens the audio device; false and why when there is none.
    bool open(std::string& why);
    bool is_open() const { return device_ != 0; }

    // A voice by key: started (again, from its beginning), changed, stopped.
    void start(uint64_t key, const Clip& clip, float volume, float pitch, bool game);
    void set(uint64_t key, float volume, float pitch);
    void stop(uint64_t key);
    bool has(uint64_t key) const;
    std::vector<uint64_t> keys() const;
    // Every voice gone (their clips are about to go).
    void clear();
    // A sound that plays to its end on its own.
    void once(const Clip& clip, float volume, float pitch = 1);

    // The game's voices held where they are (its sound paused).
    void set_game_paused(bool paused);
    // Nothing heard, the voices going on.
    void set_muted(bool muted);
    // The device stopped altogether (the window hidden).
    void suspend(bool suspended);

    // Mixes `frames` stereo frames into `out` (what the device asks for).
    void mix(float* out, int frames);

private:
    struct Voice {
        uint64_t key = 0;  // 0: a sound played once
        const Clip* clip = nullptr;
        double position = 0;
        float volume = 1, pitch = 1;
        bool game = true;
        bool done = false;
    };
    void lock() const;
    void unlock() const;

    uint32_t device_ = 0;
    std::vector<Voice> voices_;
    bool game_paused_ = false;
    bool muted_ = false;
    int rate_ = Synth::kRate;
};

class SoundView {
public:
    explicit SoundView(Mixer& mixer) : mixer_(mixer) {}
    ~SoundView() { mixer_.clear(); }
    SoundView(const SoundView&) = delete;
    SoundView& operator=(const SoundView&) = delete;

    // Follows the game after the frames of a loop; `cues` are the session's.
    void follow(uw::Engine& engine, const WindowSession& session, int clicks, int typed);
    void toggle_mute();
    bool muted() const { return muted_; }

private:
    void follow_sources(uw::Engine& engine, const WindowSession& session);
    void follow_player(const WindowSession& session);

    Mixer& mixer_;
    Synth synth_;
    bool muted_ = false;
    // Each game voice: the source it plays and how far the source had
    // played when last looked at (a restart plays it again).
    struct Followed {
        float played = 0;
        bool seen = false;
    };
    std::unordered_map<uint64_t, Followed> followed_;
    uw::Ref<uw::ShootableWeapon> weapon_;
    double last_shot_ = -1;
    bool reloading_ = false;
    float health_ = -1;
    int scene_ = -2;
    uw::Vec3 last_at_{};
    bool walking_ = false;
};

}  // namespace window

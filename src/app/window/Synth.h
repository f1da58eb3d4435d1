#pragma once
// Every sound the game makes, synthesized once at start-up (no sound files):
// the clips its audio sources name (shots, deaths, screams, the engine, the
// footsteps, the walking and the gunfight's music, the result jingles, the
// coins) and those the window plays for what it sees (the player's own
// shots, reloads and hits, the motorbike, the menus' music, button clicks,
// the typewriter). A name it does not know gets a short tone of its own.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace window {

struct Clip {
    std::vector<float> samples;  // mono, kRate a second, -1..1
    bool loop = false;           // music, engines, steps: played round until stopped
};

class Synth {
public:
    static constexpr int kRate = 44100;

    Synth();
    // The clip of that name (made on first asking for an unknown one).
    const Clip& clip(std::string_view name);
    size_t count() const { return clips_.size(); }

private:
    std::map<std::string, Clip, std::less<>> clips_;
};

}  // namespace window

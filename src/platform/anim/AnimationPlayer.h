#pragma once
// The clip player of a character's body: named clips, each with a length,
// a playback speed and what happens at its end (stop, loop, or hold the
// last pose). Playing a clip is a hard switch; a cross-fade moves every
// weight in a straight line over game time so that the new clip reaches 1
// exactly when the others reach 0. Nothing is drawn: the state of every
// clip (enabled, weight, time) is what there is to read.
//
// The clips advance with game time while the player is enabled on an
// active object; a disabled player freezes every clip where it stands.
// Reads are exact at any moment of a frame, whatever the order of the
// frame steps: the player catches up to the current time before it
// answers, so a body read in the middle of a cross-fade gives the weights
// of that instant.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"

namespace uw {

enum class WrapMode : int32_t {
    Once = 0,   // stops at its end
    Loop = 1,   // starts over
    Clamp = 2,  // holds its last pose, still enabled
};

struct AnimationClip {
    UW_RECORD(AnimationClip)
    std::string name;
    float length = 1;  // seconds, at speed 1
    float speed = 1;   // playback rate; 2 plays it in half the time
    WrapMode wrap = WrapMode::Once;
};

struct AnimationState {
    UW_RECORD(AnimationState)
    std::string name;
    bool enabled = false;
    float weight = 0;  // 0..1
    float time = 0;    // seconds into the clip
};

class AnimationPlayer : public Component {
    UW_COMPONENT(AnimationPlayer)
public:
    static constexpr float kDefaultFade = 0.3f;  // seconds

    std::vector<AnimationClip> clips;
    std::string default_clip;  // played when the player is created; empty: none

    AnimationPlayer& add_clip(std::string name, float length, WrapMode wrap = WrapMode::Once,
                              float speed = 1);

    // That clip at weight 1, every other stopped. A clip that is already
    // playing goes on from where it is; a stopped one starts from 0.
    // False (and an error line) for a clip the player does not have.
    bool play(const std::string& name);
    // Fades to the clip over `fade_length` seconds of game time. Asking
    // again for the clip that is already fading in, or already playing
    // alone, changes nothing: a caller may ask every frame.
    bool cross_fade(const std::string& name, float fade_length);
    bool cross_fade(const std::string& name) { return cross_fade(name, kDefaultFade); }
    void stop();

    // One state per clip, in the order of the clips, as of now.
    const std::vector<AnimationState>& states() const;
    // The states as the player last brought them up to date (by the end of
    // a frame's steps, as of that frame), without catching up: what a view
    // reads, so that drawing never splits the game's own advance of the
    // clips into other steps.
    const std::vector<AnimationState>& states_as_kept() const { return states_; }
    const AnimationState* state(std::string_view name) const;
    bool is_playing() const;
    bool is_playing(std::string_view name) const;
    // The enabled clip with the greatest weight (the first of equals);
    // empty when nothing plays.
    std::string current_clip() const;
    // Seconds; 0 (and an error line) for a clip the player does not have.
    float clip_length(std::string_view name) const;
    bool has_clip(std::string_view name) const;
    bool fading() const;

    void on_create() override;
    void on_enable() override;
    void on_disable() override;
    void on_frame() override;

private:
    // Brings every clip to the current game time (while running) and the
    // states in line with the clips the scene gave.
    void sync() const;
    void advance(double dt) const;
    int index_of(std::string_view name) const;
    void missing(std::string_view what, std::string_view name) const;

    struct Fade {
        bool on = false;
        int target = -1;
        double length = 0;
        double elapsed = 0;
        std::vector<float> from;  // every weight when the fade began
    };
    mutable std::vector<AnimationState> states_;
    mutable Fade fade_;
    mutable double clock_ = 0;  // game time the states stand at
    bool running_ = false;
};

}  // namespace uw

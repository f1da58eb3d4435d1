#pragma once
// The sound system: pausing and un-pausing all sound, and the clocks of the
// audio sources that are playing. Sound runs in real time, so a clip goes
// on at time scale 0 unless all sound is paused.

#include <vector>

#include "platform/core/CallLog.h"
#include "platform/core/Object.h"
#include "platform/core/Service.h"

namespace uw {

class AudioSource;
class Engine;

class Sound : public Service {
public:
    Sound() = default;
    explicit Sound(Engine&) {}

    void pause_all() { set_paused(true); }
    void unpause_all() { set_paused(false); }
    void set_paused(bool p);
    bool paused() const { return paused_; }

    // "play" and "stop" (the source's object path as detail), "pause", "unpause".
    const CallLog& calls() const { return calls_; }
    CallLog& calls() { return calls_; }

    // The sources playing now, in the order they started (under paused
    // sound too): what a speaker would be playing.
    std::vector<AudioSource*> playing() const;

    void on_frame_begin() override;
    void started(AudioSource& s);

private:
    bool paused_ = false;
    std::vector<Ref<AudioSource>> playing_;
    CallLog calls_;
};

}  // namespace uw

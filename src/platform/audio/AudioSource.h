#pragma once
// A sound of a scene object. A clip with a length stops by itself at its
// end unless it loops; a clip without one (length 0) plays until stopped.
// Deactivating the object or disabling the source stops it.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"

namespace uw {

class AudioSource : public Component {
    UW_COMPONENT(AudioSource)
public:
    std::string clip;
    bool loop = false;
    float volume = 1;
    float length = 0;  // seconds; 0: until stopped
    bool play_on_awake = false;

    void play();
    void stop();
    bool is_playing() const { return playing_; }
    float played_seconds() const { return elapsed_; }

    void on_enable() override;
    void on_disable() override;

private:
    friend class Sound;
    bool playing_ = false;
    float elapsed_ = 0;
};

}  // namespace uw

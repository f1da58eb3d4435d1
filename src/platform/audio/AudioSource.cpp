/*
 * Starts and stops the sound of one source. play() restarts the clock and hands the source to
 * Sound, which moves the clock each frame and clears the playing flag when the clip ends. Stopping
 * only clears that flag; Sound drops the source at its next frame begin.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/Sound.h"
#include "platform/core/Engine.h"

namespace uw {

void AudioSource::play() {
    playing_ = true;
    elapsed_ = 0;
    Sound& sound = Engine::current().service<Sound>();
    sound.calls().add("play", game_object().path());
    sound.started(*this);
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    Engine::current().service<Sound>().calls().add("stop", game_object().path());
}

void AudioSource::on_enable() {
    if (play_on_awake) play();
}

// Unlike stop(), this adds no "stop" to the call log.
void AudioSource::on_disable() { playing_ = false; }

UW_DESCRIBE(AudioSource, Component) {
    d.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("length", &AudioSource::length)
        .field("playOnAwake", &AudioSource::play_on_awake)
        .property<bool>("isPlaying", [](AudioSource& s) { return s.is_playing(); })
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop);
}

}  // namespace uw

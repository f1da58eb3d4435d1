#include "platform/audio/Sound.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace uw {

void Sound::set_paused(bool p) {
    paused_ = p;
    calls_.add(p ? "pause" : "unpause");
}

void Sound::started(AudioSource& s) {
    // A source played again while still listed must not enter twice, or its clock would run at
    // double speed.
    if (std::find(playing_.begin(), playing_.end(), Ref<AudioSource>(s)) == playing_.end())
        playing_.push_back(Ref<AudioSource>(s));
}

std::vector<AudioSource*> Sound::playing() const {
    std::vector<AudioSource*> out;
    for (const Ref<AudioSource>& r : playing_)
        if (AudioSource* s = r.get(); s && s->playing_) out.push_back(s);
    return out;
}

void Sound::on_frame_begin() {
    const float dt = Engine::current().unscaled_delta_time();
    std::erase_if(playing_, [](const Ref<AudioSource>& r) { return !r || !r->playing_; });
    if (paused_) return;
    for (const Ref<AudioSource>& r : playing_) {
        AudioSource& s = *r;
        s.elapsed_ += dt;
        if (s.length <= 0 || s.elapsed_ < s.length) continue;
        if (s.loop) {
            // Keeps the overshoot: a 2 s loop at 2.1 s goes on from 0.1 s.
            s.elapsed_ -= s.length;
        } else {
            s.playing_ = false;
            s.elapsed_ = s.length;
        }
    }
}

}  // namespace uw

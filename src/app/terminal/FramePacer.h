#pragma once
// The engine's frames for the real time that passed, for a screen that
// plays in real time: whole frames of the engine's frame time, at most a
// few at once, so a stalled screen slows the game rather than rushing it.

#include <algorithm>

namespace terminal {

class FramePacer {
public:
    static constexpr int kMostAtOnce = 6;

    // Runs `step` for each frame due once `real_seconds` more have passed,
    // while `go_on()` says so.
    template <class Step, class GoOn>
    void run(double real_seconds, double frame_time, Step&& step, GoOn&& go_on) {
        if (!(real_seconds > 0) || !(frame_time > 0)) return;
        pending_ += real_seconds;
        int frames = 0;
        while (pending_ >= frame_time && frames < kMostAtOnce && go_on()) {
            step();
            pending_ -= frame_time;
            ++frames;
        }
        if (frames == kMostAtOnce) pending_ = std::min(pending_, frame_time);
    }
    // The time that passed is dropped: the game held still meanwhile.
    void hold() { pending_ = 0; }

private:
    double pending_ = 0;
};

}  // namespace terminal

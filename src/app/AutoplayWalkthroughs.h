#pragma once
// How the bot plays each mission: a walkthrough, a list of steps as one
// player would tell another ("walk to the marker, clear the yard, take the
// car, drive to the drop"). Each step names what it is about by its path
// in the mission scene, or a point; the bot carries it out with its
// skills, through the player's inputs alone.

#include <string>
#include <vector>

#include <functional>

#include "platform/math/Math.h"

namespace autoplay {

class Bot;

struct WalkStep {
    enum class Kind {
        Reach,       // walk to `target` (or `point`), within `radius`
        Clear,       // shoot down every gunman still standing under `target`, nearest first
        TakeCar,     // walk up to the car `target` and get in (its enter button)
        Drive,       // drive the car the player sits in to `target` (or `point`)
        ReadDialog,  // touch `target` (the dialog's Next) for as long as it is on show
        Tap,         // tap the virtual button `target`
    };
    Kind kind = Kind::Reach;
    std::string target;  // a path in the mission scene; empty: `point`
    uw::Vec3 point{};
    float radius = 2;  // metres
    std::string say;   // what the step is, in a few words ("reach the marker")
};

struct Walkthrough {
    int mission = 0;
    std::vector<WalkStep> steps;
};

// The walkthrough of every mission, in mission order.
const std::vector<Walkthrough>& walkthroughs();
// The walkthrough of mission `n`; none when there is none.
const Walkthrough* walkthrough_for(int n);

struct StepResult {
    bool done = false;
    std::string why;  // why it could not be done
};

// Carries one step out, for at most `seconds` of the engine's time; stops
// early (done) when `over` says the mission has ended.
StepResult play_step(Bot& bot, const WalkStep& step, double seconds, const std::function<bool()>& over);

}  // namespace autoplay

#pragma once
// How the bot plays each mission: a walkthrough, a list of steps as one
// player would tell another ("walk to the marker, clear the yard, take the
// car, drive to the drop"). Each step names what it is about by its path
// in the mission scene, or a point; the bot carries it out with its
// skills, through the player's inputs alone.
//
// Each mission's walkthrough is a function of its own file,
// src/app/autoplay/walkthroughs/MissionN.cpp, written with the step makers below.

#include <functional>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace autoplay {

class Bot;

struct WalkStep {
    enum class Kind {
        Reach,        // walk to `target` (or `point`), within `radius`
        Clear,        // shoot down every gunman still standing under `target`, nearest first
        TakeCar,      // walk up to the car `target` and get in (its enter button)
        TakeTraffic,  // walk up to the nearest car of the road traffic and take it over
        TakeBike,     // walk up to the motorbike `target` and get on (its enter button)
        GetOut,       // get out of the car or off the motorbike (its exit button)
        Drive,        // drive the car the player sits in to `target` (or `point`)
        Deliver,      // drive it into the zone `target` until the zone holds it fast there
        Ride,         // ride the motorbike the player sits on to `target` (or `point`)
        ReadDialog,   // touch `target` (the dialog's Next) for as long as it is on show
        Tap,          // tap the virtual button `target`
        Click,        // touch the interface button `target` (a HUD button, a panel's)
        Wait,         // let `seconds` of game time pass
        WaitShown,    // wait until `target` is on show (a cutscene's panel, a gunman come out)
        WaitHidden,   // wait until `target` is no longer on show (a cutscene ended)
    };
    Kind kind = Kind::Reach;
    std::string target;  // a path in the mission scene; empty: `point`
    uw::Vec3 point{};
    float radius = 2;    // metres
    double seconds = 0;  // Wait: how long; WaitShown, WaitHidden: at most (0: the mission's time)
    std::string say;     // what the step is, in a few words ("reach the marker")
    // Taken only while this path is on show (a part of the mission a
    // replay skips); empty: always.
    std::string only_if;
};

struct Walkthrough {
    int mission = 0;
    std::vector<WalkStep> steps;
};

// The steps, made the way one reads them.
namespace step {
WalkStep reach(const std::string& path, float radius, const std::string& say);
WalkStep reach(uw::Vec3 point, float radius, const std::string& say);
WalkStep clear(const std::string& path, const std::string& say);
WalkStep take_car(const std::string& path, const std::string& say);
WalkStep take_traffic(const std::string& say);
WalkStep take_bike(const std::string& path, const std::string& say);
WalkStep get_out(const std::string& say);
WalkStep drive(const std::string& path, float radius, const std::string& say);
WalkStep drive(uw::Vec3 point, float radius, const std::string& say);
// A finish point stops the car that reaches it for good: this drives on
// until the car stands still within `radius` of the zone's middle.
WalkStep deliver(const std::string& zone, float radius, const std::string& say);
WalkStep ride(const std::string& path, float radius, const std::string& say);
WalkStep ride(uw::Vec3 point, float radius, const std::string& say);
WalkStep read(const std::string& next, const std::string& say);
WalkStep tap(const std::string& button, const std::string& say);
WalkStep click(const std::string& path, const std::string& say);
WalkStep wait(double seconds, const std::string& say);
WalkStep wait_shown(const std::string& path, double at_most, const std::string& say);
WalkStep wait_hidden(const std::string& path, double at_most, const std::string& say);
// `s`, taken only while `path` is on show when its turn comes.
WalkStep when(const std::string& path, WalkStep s);
}  // namespace step

// One per mission, each in its own file.
Walkthrough mission_1_walkthrough();
Walkthrough mission_2_walkthrough();
Walkthrough mission_3_walkthrough();
Walkthrough mission_4_walkthrough();
Walkthrough mission_5_walkthrough();
Walkthrough mission_6_walkthrough();
Walkthrough mission_7_walkthrough();
Walkthrough mission_8_walkthrough();
Walkthrough mission_9_walkthrough();
Walkthrough mission_10_walkthrough();

// The walk of a mission whose content is still to come: to its marker.
Walkthrough to_the_marker(int mission);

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

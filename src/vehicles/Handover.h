#pragma once
// What getting into and out of a car and of a motorbike have in common: the
// two flags that guard the hand-over, the screen fade the switch happens
// behind, arriving at a finish point and running a civilian over. The
// switches themselves (cameras, panels, the rider) are each vehicle's own.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace uw {
struct Collision;
}

namespace handover {

// The flags of one vehicle: `opened` while the player is in it or getting
// in; `temp` during the first `waitTime` seconds after getting in, while
// the exit button is ignored.
struct Guard {
    bool opened = false;
    float waitTime = 1;
    bool temp = false;

    // "Act": the object handed over is remembered whatever happens. A
    // vehicle already taken goes no further; a free one runs `get_in` and
    // holds the exit button back for `waitTime`.
    uw::Sequence act(uw::Ref<uw::GameObject>& player, uw::Ref<uw::GameObject> handed,
                     std::function<void()> get_in);
    // The exit button released while riding, past the wait: runs `get_out`
    // and the vehicle is free again at once (its get-off sequence and fade
    // still run).
    void exit_check(std::string_view button, const std::function<void()>& get_out);
};

// Covers the screen over 0.2 s, runs the named sequence of `owner` to its
// end behind the cover, then uncovers it over `uncover` seconds.
void behind_fade(uw::Component& owner, const char* sequence, float uncover);

// Tells one arrival at a zone apart from the extra contacts of the other
// colliders of the same thing: a car with a solid body and a trigger hears
// a zone once per collider, but it arrives once. An arrival is the first of
// its colliders coming in; it has left when the last one has gone.
class Arrivals {
public:
    // True when this is the first collider in `zone`.
    bool arrive(uw::GameObject& zone);
    // True when the last collider has left `zone` (or none was counted in).
    bool leave(const uw::GameObject& zone);

private:
    struct Inside {
        uw::Ref<uw::GameObject> zone;
        int32_t colliders = 0;
    };
    Inside* find(const uw::GameObject& zone);
    std::vector<Inside> inside_;
};

// The player, on foot or driving, at a finish point: one objective fewer,
// `mover` no longer moved by physics, and the mission checked, except in
// missions 2 and 3 while a car is driven (their story goes on from there).
void reach_finish(uw::GameObject& mover);

// The pieces both hand-overs switch, a car's and a motorbike's.
// The traffic keeps around whatever camera the player looks through.
void carry_traffic(uw::GameObject& spawner, uw::GameObject& camera);
// The on-foot touch controls faded in and taking touches, or out and not.
void show_on_foot_controls(uw::GameObject& controls, bool shown);
// The vehicle's minimap icon, shown or not.
void show_map_item(uw::GameObject& vehicle, bool shown);

// A vehicle striking a civilian's "Collider" (three levels below the
// civilian) kills it; the civilian's other colliders are only bumped, and
// a civilian already dead is not killed again.
void run_over(const uw::Collision& contact);

}  // namespace handover

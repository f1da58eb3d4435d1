// How the bot plays mission 3: take over a car of the road traffic, drive
// it into the drop point in the market square, get out, walk up to the
// buyers and shoot them down.

#include "app/autoplay/Walkthroughs.h"

namespace autoplay {

Walkthrough mission_3_walkthrough() {
    return {3,
            {
                step::take_traffic("take over a car of the traffic"),
                // The car taken over may stand in the drop already, which
                // then counts it and goes.
                step::when("Levels/Level3/FinishPoint",
                           step::deliver("Levels/Level3/FinishPoint", 8, "drive it into the drop point")),
                step::get_out("get out of the car"),
                step::reach("Levels/Level3/Waypoints/Buyers", 1.5f, "walk up to the buyers"),
                step::clear("Levels/Level3/Buyers", "shoot the buyers down"),
            }};
}

}  // namespace autoplay

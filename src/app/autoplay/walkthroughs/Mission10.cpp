// How the bot plays mission 10: along the south street to the crossing,
// into the fight, and up the boss's street shooting his men down, nearest
// first, the boss last.

#include "app/autoplay/Walkthroughs.h"

namespace autoplay {

Walkthrough mission_10_walkthrough() {
    const std::string street = "Levels/Level10/Street";
    return {10,
            {
                step::reach(street + "/FiringStart", 1.5f, "walk into the fight"),
                step::clear(street, "shoot the boss and his men down"),
            }};
}

}  // namespace autoplay

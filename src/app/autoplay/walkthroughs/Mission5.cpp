// How the bot plays mission 5: along the south street to the bank's
// corner, down with the three guards, and up to the cash machine once it
// lights up.

#include "app/autoplay/Walkthroughs.h"

namespace autoplay {

Walkthrough mission_5_walkthrough() {
    const std::string level = "Levels/Level5/";
    return {5,
            {
                step::reach(level + "Waypoints/BankCorner", 2, "walk to the bank's corner"),
                step::clear(level + "Guards", "shoot the three guards"),
                step::wait_shown(level + "ATM", 5, "the cash machine lights up"),
                step::reach(level + "ATM", 0.5f, "empty the cash machine"),
            }};
}

}  // namespace autoplay

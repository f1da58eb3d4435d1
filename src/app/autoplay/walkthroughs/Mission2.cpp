// How the bot plays mission 2: into the warehouse yard, where the crew
// runs for the crates; shoot both down; then into the lean-to where the
// bag shows, on foot.

#include "app/autoplay/Walkthroughs.h"

namespace autoplay {

Walkthrough mission_2_walkthrough() {
    return {2,
            {
                step::reach("Levels/Level2/Waypoints/Yard", 2, "walk into the warehouse yard"),
                step::clear("Levels/Level2/Crew", "shoot the crew down"),
                step::reach("Levels/Level2/Waypoints/LeanTo", 1, "walk up to the lean-to"),
                step::reach("Levels/Level2/Bag", 0.5f, "pick up the bag"),
            }};
}

}  // namespace autoplay

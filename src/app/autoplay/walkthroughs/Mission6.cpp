// How the bot plays mission 6: hear the boss out on the station forecourt,
// take the bag, shoot the guards who run for cover round the kiosk, and
// carry the bag to the drop.

#include "app/autoplay/Walkthroughs.h"

namespace autoplay {

Walkthrough mission_6_walkthrough() {
    return {6,
            {
                step::reach("Levels/Level6/Boss", 1, "meet the boss"),
                step::read("Levels/Level6/Screen/InstructionDialog2/Next", "hear the boss out"),
                step::wait_shown("Levels/Level6/Drop", 5, "see the drop point"),
                step::reach("Levels/Level6/FiringStart", 1.5f, "cross the forecourt"),
                step::clear("Levels/Level6", "shoot the station guards"),
                step::reach("Levels/Level6/Drop", 1, "drop the bag"),
            }};
}

}  // namespace autoplay

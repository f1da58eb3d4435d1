// How the bot plays mission 7: the three stashes of the park in turn (the
// last within reach of the gang's middle gun), then the gunfight: shoot
// the three gunmen on the park's north side. A stash goes once it is
// picked up, so the bot walks to where each lies rather than to it.

#include "app/autoplay/Walkthroughs.h"

namespace autoplay {

Walkthrough mission_7_walkthrough() {
    return {7,
            {
                step::reach("Levels/Level7/Stage0/Points1", 0.8f, "pick up the first stash"),
                step::reach("Levels/Level7/Stage1/Points2", 0.8f, "pick up the second stash"),
                step::reach("Levels/Level7/Stage2/Points3", 0.8f, "pick up the third stash"),
                step::read("Canvas/RewardMessage/Next", "read what the stash held"),
                step::reach("Levels/Level7/Stage3/FiringStart", 1.5f, "step onto the lawn"),
                step::clear("Levels/Level7/Gang", "shoot the gang"),
            }};
}

}  // namespace autoplay

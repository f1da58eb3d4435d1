// How the bot plays mission 8: caught on the corner by the market crew, it
// brings the motorbike with the HUD's bike button, gets on and rides to
// the garage in the lot.

#include "app/AutoplayWalkthroughs.h"

namespace autoplay {

Walkthrough mission_8_walkthrough() {
    return {8,
            {
                step::click("Canvas/HUD/HumanControls/SpawnButtons1/BikeSpawn", "bring the motorbike"),
                step::take_bike("Vehicles/Bike", "get on the motorbike"),
                step::ride("Levels/Level8/Lot/FinishPoint", 2, "ride into the garage"),
            }};
}

}  // namespace autoplay

// How the bot plays mission 8: caught on the corner by the market crew, it
// brings the motorbike with the HUD's bike button (the set-up in play's),
// gets on and rides to the garage in the lot.

#include "app/autoplay/Walkthroughs.h"

namespace autoplay {

Walkthrough mission_8_walkthrough() {
    const std::string controls = "Canvas/HUD/HumanControls/SpawnButtons";
    Walkthrough w{8, {}};
    for (int setup = 1; setup <= 3; ++setup) {
        const std::string buttons = controls + std::to_string(setup);
        w.steps.push_back(step::when(buttons, step::click(buttons + "/BikeSpawn", "bring the motorbike")));
    }
    w.steps.push_back(step::take_bike("Vehicles/Bike", "get on the motorbike"));
    w.steps.push_back(step::ride("Levels/Level8/Lot/FinishPoint", 2, "ride into the garage"));
    return w;
}

}  // namespace autoplay

// How the bot plays mission 9: it walks up to the car in the garage lot,
// gets in, and drives it across the city into the compound's gate and the
// parking place behind it, the guards' shots pinging off the car.

#include "app/autoplay/Walkthroughs.h"

namespace autoplay {

Walkthrough mission_9_walkthrough() {
    return {9,
            {
                step::take_car("Vehicles/Car2", "get into the car"),
                step::drive("Levels/Level9/Compound/carParked", 2, "drive it into the compound and park"),
            }};
}

}  // namespace autoplay

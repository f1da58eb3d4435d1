// Mission 8, in the Garages (its content is still to come).

#include "content/missions/Mission.h"

namespace missions {

Setup mission_8(Context& c) { return placeholder(c, 2, "Park the car in the garage."); }

}  // namespace missions

// Mission 3, in the Market (its content is still to come).

#include "content/missions/Mission.h"

namespace missions {

Setup mission_3(Context& c) { return placeholder(c, 2, "Drive the car to the drop point."); }

}  // namespace missions

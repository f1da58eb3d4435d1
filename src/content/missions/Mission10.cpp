// Mission 10, in the Heights (its content is still to come).

#include "content/missions/Mission.h"

namespace missions {

Setup mission_10(Context& c) { return placeholder(c, 5, "Finish the boss and take the city."); }

}  // namespace missions

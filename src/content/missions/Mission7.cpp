// Mission 7, in the Park (its content is still to come).

#include "content/missions/Mission.h"

namespace missions {

Setup mission_7(Context& c) { return placeholder(c, 3, "Hold the street against the rival gang."); }

}  // namespace missions

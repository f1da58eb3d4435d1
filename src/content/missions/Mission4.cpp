// Mission 4, in the Harbour (its content is still to come).

#include "content/missions/Mission.h"

namespace missions {

Setup mission_4(Context& c) { return placeholder(c, 3, "Take the docks back and recover the bag."); }

}  // namespace missions

// Mission 1, in the Old Town (its content is still to come).

#include "content/missions/Mission.h"

namespace missions {

Setup mission_1(Context& c) { return placeholder(c, 1, "Walk to the marker and meet your contact."); }

}  // namespace missions

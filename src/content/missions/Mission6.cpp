// Mission 6, in the Station (its content is still to come).

#include "content/missions/Mission.h"

namespace missions {

Setup mission_6(Context& c) { return placeholder(c, 2, "Chase the informer down on the motorbike."); }

}  // namespace missions

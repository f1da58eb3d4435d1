// Mission 9, in the Compound (its content is still to come).

#include "content/missions/Mission.h"

namespace missions {

Setup mission_9(Context& c) { return placeholder(c, 3, "Get into the compound and free your partner."); }

}  // namespace missions

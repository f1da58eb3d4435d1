// Mission 2, in the Warehouses (its content is still to come).

#include "content/missions/Mission.h"

namespace missions {

Setup mission_2(Context& c) { return placeholder(c, 3, "Clear the warehouse of gunmen and find the bag."); }

}  // namespace missions

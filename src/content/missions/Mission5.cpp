// Mission 5, in the Bank Quarter (its content is still to come).

#include "content/missions/Mission.h"

namespace missions {

Setup mission_5(Context& c) {
    return placeholder(c, 4, "Break the crew at the bank and reach the cash machine.");
}

}  // namespace missions

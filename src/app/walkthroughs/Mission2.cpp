// How the bot plays mission 2 (its content is still to come: it walks to
// the marker, and the mission goes on).

#include "app/AutoplayWalkthroughs.h"

namespace autoplay {

Walkthrough mission_2_walkthrough() { return to_the_marker(2); }

}  // namespace autoplay

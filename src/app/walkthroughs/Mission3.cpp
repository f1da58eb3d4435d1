// How the bot plays mission 3 (its content is still to come: it walks to
// the marker, and the mission goes on).

#include "app/AutoplayWalkthroughs.h"

namespace autoplay {

Walkthrough mission_3_walkthrough() { return to_the_marker(3); }

}  // namespace autoplay

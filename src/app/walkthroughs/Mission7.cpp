// How the bot plays mission 7 (its content is still to come: it walks to
// the marker, and the mission goes on).

#include "app/AutoplayWalkthroughs.h"

namespace autoplay {

Walkthrough mission_7_walkthrough() { return to_the_marker(7); }

}  // namespace autoplay

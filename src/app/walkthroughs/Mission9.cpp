// How the bot plays mission 9 (its content is still to come: it walks to
// the marker, and the mission goes on).

#include "app/AutoplayWalkthroughs.h"

namespace autoplay {

Walkthrough mission_9_walkthrough() { return to_the_marker(9); }

}  // namespace autoplay

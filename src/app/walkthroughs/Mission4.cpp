// How the bot plays mission 4 (its content is still to come: it walks to
// the marker, and the mission goes on).

#include "app/AutoplayWalkthroughs.h"

namespace autoplay {

Walkthrough mission_4_walkthrough() { return to_the_marker(4); }

}  // namespace autoplay

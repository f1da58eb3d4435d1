// How the bot plays mission 5 (its content is still to come: it walks to
// the marker, and the mission goes on).

#include "app/AutoplayWalkthroughs.h"

namespace autoplay {

Walkthrough mission_5_walkthrough() { return to_the_marker(5); }

}  // namespace autoplay

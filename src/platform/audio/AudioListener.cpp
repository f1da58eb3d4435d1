/*
 * Gives the listener type an empty description, with Component as its base.
 */
#include "platform/audio/AudioListener.h"

namespace uw {

UW_DESCRIBE(AudioListener, Component) {}

}  // namespace uw

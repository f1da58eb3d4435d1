/*
 * Registers the listener as a component, describing no fields.
 */
#include "platform/AudioListener.h"

namespace uw {

UW_DESCRIBE(AudioListener, Component) {}

}  // namespace uw

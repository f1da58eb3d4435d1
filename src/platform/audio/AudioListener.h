#pragma once
// Hears the scene for the player: the camera the player looks through
// carries the enabled one.

#include "platform/core/Component.h"
#include "platform/core/Describe.h"

namespace uw {

class AudioListener : public Component {
    UW_COMPONENT(AudioListener)
};

}  // namespace uw

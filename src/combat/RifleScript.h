#pragma once
// A gunman's rifle: its object is where the turret's shots leave from when
// the turret has no fire point of its own, and `muzel` is where the muzzle
// flash shows when the turret has no place for it.

#include "platform/core/Describe.h"

class RifleScript : public uw::Component {
    UW_COMPONENT(RifleScript)
public:
    uw::Ref<uw::GameObject> muzel;
};

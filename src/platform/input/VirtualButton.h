#pragma once
// An on-screen touch button that feeds a virtual button of the input by
// name ("Enter", "BExit", ...). Scene authors bind its operations to the
// button's click: a tap is a press followed by its release, which the input
// latches in two frames, so the game sees the press end exactly once.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"

namespace uw {

class VirtualButton : public Component {
    UW_COMPONENT(VirtualButton)
public:
    std::string button;

    void Press();
    void Release();
    void Tap();
};

}  // namespace uw

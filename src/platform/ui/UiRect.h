#pragma once
// The rectangle of an interface element, in canvas units: its size and its
// position relative to its anchor (the centre of the parent rectangle).

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/math/Math.h"

namespace uw {

class UiRect : public Component {
    UW_COMPONENT(UiRect)
public:
    Vec2 size{100, 100};
    Vec2 anchored_position{};
};

}  // namespace uw

#pragma once
// Marks the static colliders of an object (and of its children that carry
// no marker of their own) for the navigation mesh: walkable ground, whose
// surfaces flat enough to stand on become walkable, or obstacles, which
// nothing walks through or on. Colliders on a physics body, triggers and
// character controllers never count: they move, or are not solid.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"

namespace uw {

class NavMeshSource : public Component {
    UW_COMPONENT(NavMeshSource)
public:
    enum class Kind : int32_t { Ground = 0, Obstacle = 1 };
    Kind kind = Kind::Ground;

    void on_create() override;
};

}  // namespace uw

/*
 * A sphere-shaped collider that builds its geometry on request from a given world pose.
 */
#pragma once

#include "platform/Collider.h"

namespace uw {

class SphereCollider : public Collider {
    UW_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;

    geom::Shape shape_at(const WorldPose& pose) const override;
};

}  // namespace uw

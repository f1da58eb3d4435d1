/*
 * A ball-shaped collider whose shape key packs centre and radius, so changing either one changes
 * the key.
 */
#pragma once

#include "platform/physics/Collider.h"

namespace uw {

class SphereCollider : public Collider {
    UW_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;

    geom::Shape shape_at(const WorldPose& pose) const override;
    ShapeKey shape_key() const override { return {center.x, center.y, center.z, radius, 0, 0, 0, 0}; }
};

}  // namespace uw

#pragma once

#include "platform/physics/Collider.h"

namespace uw {

class CapsuleCollider : public Collider {
    UW_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;    // end to end, caps included
    int32_t direction = 1;  // the long axis: 0 x, 1 y, 2 z

    geom::Shape shape_at(const WorldPose& pose) const override;
    ShapeKey shape_key() const override {
        return {center.x, center.y, center.z, radius, height, float(direction), 0, 0};
    }
};

}  // namespace uw

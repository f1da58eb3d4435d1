#pragma once

#include "platform/physics/Collider.h"

namespace uw {

class BoxCollider : public Collider {
    UW_COMPONENT(BoxCollider)
public:
    Vec3 size{1, 1, 1};  // full edge lengths, in the object's own space

    geom::Shape shape_at(const WorldPose& pose) const override;
    ShapeKey shape_key() const override {
        return {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0};
    }
};

}  // namespace uw

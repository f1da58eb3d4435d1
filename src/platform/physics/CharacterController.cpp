#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace uw {

UW_DESCRIBE(CharacterController, Collider) {
    d.field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("slope_limit", &CharacterController::slope_limit)
        .field("step_offset", &CharacterController::step_offset);
}

uint8_t CharacterController::move(Vec3 displacement) {
    return engine().service<PhysicsWorld>().move_controller(*this, displacement);
}

geom::Shape CharacterController::shape_at(const WorldPose& pose) const {
    const float r = radius * std::max(std::fabs(pose.scale.x), std::fabs(pose.scale.z));
    // Distance from the middle to each cap's centre: radius 0.5 and height 2 give 0.5, and a
    // height under the diameter gives 0, a sphere.
    const float half = std::max(0.0f, height * std::fabs(pose.scale.y) * 0.5f - r);
    // The pose's rotation is left out, so an offset centre does not swing round as the object
    // tilts.
    const Vec3 c = pose.position + uw::scale(center, pose.scale);
    return geom::Shape::capsule(c - Vec3{0, half, 0}, c + Vec3{0, half, 0}, r);
}

}  // namespace uw

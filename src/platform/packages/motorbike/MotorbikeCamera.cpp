#include "platform/packages/motorbike/MotorbikeCamera.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/packages/motorbike/MotorbikeRules.h"

namespace uw {

UW_DESCRIBE(MotorbikeCamera, ChaseCamera) {
    d.field("first_target", &MotorbikeCamera::first_target)
        .field("second_target", &MotorbikeCamera::second_target)
        .field("third_target", &MotorbikeCamera::third_target);
}

// Closer and lower than a car's, and quicker to follow a nimble bike.
MotorbikeCamera::MotorbikeCamera() {
    offset = {0, 1.8f, -4.5f};
    look_offset = {0, 0.9f, 0};
    follow = 7;
    turn_follow = 5;
}

void MotorbikeCamera::on_enable() {
    // A copy: a hook may add rule sets while it runs.
    std::vector<MotorbikeRules*> rules;
    for (auto& r : engine().service<MotorbikeRulebook>().all()) rules.push_back(r.get());
    for (MotorbikeRules* r : rules) r->choose_camera_target(*this);
    ChaseCamera::on_enable();
}

}  // namespace uw

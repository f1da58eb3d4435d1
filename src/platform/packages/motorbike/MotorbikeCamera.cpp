/*
 * Enabling the camera lets every rule set choose the target and then asks for a cut, which the
 * next frame with a target carries out. Otherwise each frame eases heading_ towards the target's
 * yaw, then eases the position towards the place that this heading gives.
 */
#include "platform/packages/motorbike/MotorbikeCamera.h"

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/packages/motorbike/MotorbikeRules.h"

namespace uw {

UW_DESCRIBE(MotorbikeCamera, Component) {
    d.field("first_target", &MotorbikeCamera::first_target)
        .field("second_target", &MotorbikeCamera::second_target)
        .field("third_target", &MotorbikeCamera::third_target)
        .field("offset", &MotorbikeCamera::offset)
        .field("look_offset", &MotorbikeCamera::look_offset)
        .field("follow", &MotorbikeCamera::follow)
        .field("turn_follow", &MotorbikeCamera::turn_follow);
}

namespace {
float ease(float rate, float dt) { return rate > 0 ? 1.0f - std::exp(-rate * dt) : 1.0f; }

float yaw_of(const Transform& t) {
    const Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * kRadToDeg;
}

// Gives the shorter way round, so a difference of 350 degrees becomes a turn of -10.
float wrap_degrees(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}
}  // namespace

void MotorbikeCamera::on_enable() {
    // A copy: a hook may add rule sets while it runs.
    std::vector<MotorbikeRules*> rules;
    for (auto& r : engine().service<MotorbikeRulebook>().all()) rules.push_back(r.get());
    for (MotorbikeRules* r : rules) r->choose_camera_target(*this);
    snap();
}

Vec3 MotorbikeCamera::wanted_position() const {
    // Needs first_target to be set; on_frame checks that before calling.
    return first_target->transform().position() + Quat::angle_axis(heading_, Vec3::up()) * offset;
}

void MotorbikeCamera::on_frame() {
    if (!first_target) return;
    const Transform& t = first_target->transform();
    const float yaw = yaw_of(t);
    // A new target also cuts, so the camera does not glide across the scene from the old one.
    const bool cut = snap_pending_ || followed_ != first_target;
    snap_pending_ = false;
    followed_ = first_target;
    const float dt = engine().delta_time();
    heading_ = cut ? yaw : heading_ + wrap_degrees(yaw - heading_) * ease(turn_follow, dt);
    const Vec3 want = wanted_position();
    transform().set_position(cut ? want : lerp(transform().position(), want, ease(follow, dt)));
    // Aims by the target's own yaw, not the eased heading_, so the look point does not lag in a
    // turn.
    transform().look_at(t.position() + Quat::angle_axis(yaw, Vec3::up()) * look_offset);
}

}  // namespace uw

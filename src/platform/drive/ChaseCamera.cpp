#include "platform/drive/ChaseCamera.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace uw {

UW_DESCRIBE(ChaseCamera, Component) {
    d.field("offset", &ChaseCamera::offset)
        .field("look_offset", &ChaseCamera::look_offset)
        .field("follow", &ChaseCamera::follow)
        .field("turn_follow", &ChaseCamera::turn_follow);
}

namespace {
// The share of the way covered this frame when closing at `rate` per
// second: the same path at any frame time.
float ease(float rate, float dt) { return rate > 0 ? 1.0f - std::exp(-rate * dt) : 1.0f; }

float yaw_of(const Transform& t) {
    const Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * kRadToDeg;
}

float wrap_degrees(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}
}  // namespace

Vec3 ChaseCamera::wanted_position() const {
    return followed()->transform().position() + Quat::angle_axis(heading_, Vec3::up()) * placement();
}

Vec3 ChaseCamera::look_point() const {
    const Transform& t = followed()->transform();
    return t.position() + Quat::angle_axis(yaw_of(t), Vec3::up()) * look_offset;
}

void ChaseCamera::on_frame() {
    GameObject* target = followed();
    if (!target) return;
    const float yaw = yaw_of(target->transform());
    // A new vehicle or a cut: no sweep across the town to get there.
    const bool other_change = changed();
    const bool cut = snap_pending_ || last_followed_ != target || other_change;
    snap_pending_ = false;
    last_followed_ = target;
    const float dt = engine().delta_time();
    heading_ = cut ? yaw : heading_ + wrap_degrees(yaw - heading_) * ease(turn_follow, dt);
    const Vec3 want = wanted_position();
    transform().set_position(cut ? want : lerp(transform().position(), want, ease(follow, dt)));
    transform().look_at(look_point());
}

}  // namespace uw

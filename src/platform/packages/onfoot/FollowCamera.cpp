#include "platform/packages/onfoot/FollowCamera.h"

#include "platform/core/Engine.h"

namespace uw {

UW_DESCRIBE(FollowCamera, Component) {
    d.field("target", &FollowCamera::target)
        .field("offset", &FollowCamera::offset)
        .field("look_offset", &FollowCamera::look_offset)
        .field("smoothing", &FollowCamera::smoothing);
}

namespace {

Quat heading_of(const Transform& t) { return Quat::from_euler(0, t.euler_angles().y, 0); }

}  // namespace

Vec3 FollowCamera::wanted_position() const {
    const Transform& t = target->transform();
    return t.position() + heading_of(t) * offset;
}

void FollowCamera::on_enable() {
    // One follower however often it is switched off and on; switched off,
    // it keeps its sequence but stands still.
    if (!following_.running()) following_ = start_sequence(follow());
}

Sequence FollowCamera::follow() {
    for (;;) {
        co_await end_of_frame();
        if (is_active_and_enabled()) place();
    }
}

void FollowCamera::place() {
    if (!target) return;
    const Vec3 want = wanted_position();
    const float k = smoothing > 0 ? clamp01(smoothing * engine().delta_time()) : 1.0f;
    transform().set_position(lerp(transform().position(), want, k));
    const Transform& t = target->transform();
    transform().look_at(t.position() + heading_of(t) * look_offset);
}

}  // namespace uw

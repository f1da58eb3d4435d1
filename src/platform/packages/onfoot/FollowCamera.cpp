#include "platform/packages/onfoot/FollowCamera.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"

namespace uw {

UW_DESCRIBE(FollowCamera, Component) {
    d.field("target", &FollowCamera::target)
        .field("offset", &FollowCamera::offset)
        .field("look_offset", &FollowCamera::look_offset)
        .field("smoothing", &FollowCamera::smoothing)
        .field("clearance", &FollowCamera::clearance);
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

Vec3 FollowCamera::kept_clear(Vec3 want) const {
    auto* physics = clearance > 0 ? engine().find_service<PhysicsWorld>() : nullptr;
    if (!physics) return want;
    // From the target's middle at the camera's height, leaving out the
    // target itself (its controller's object and below) and triggers.
    const Transform& t = target->transform();
    const Vec3 from = t.position() + Vec3{0, offset.y, 0};
    const Vec3 to = want - from;
    const float d = to.length();
    if (d < 1e-4f) return want;
    const GameObject* self = target.get();
    if (const auto* cc = self->get_component_in_parent<CharacterController>()) self = &cc->game_object();
    RaycastHit hit;
    if (!physics->raycast(from, to / d, hit, d + clearance, {kAllLayers, QueryTriggers::Ignore, self}))
        return want;
    return from + to * (std::fmax(0.0f, hit.distance - clearance) / d);
}

void FollowCamera::place() {
    if (!target) return;
    const Vec3 free = wanted_position();
    const Vec3 want = kept_clear(free);
    const float k = smoothing > 0 ? clamp01(smoothing * engine().delta_time()) : 1.0f;
    transform().set_position(lerp(transform().position(), want, k));
    // Looking the way it would from its free place, so that coming in by a
    // wall does not swing the view (and the shot) across the target.
    const Transform& t = target->transform();
    transform().look_at(transform().position() + (t.position() + heading_of(t) * look_offset - free));
}

}  // namespace uw

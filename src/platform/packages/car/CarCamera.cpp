/*
 * Each frame step turns the car's yaw into a camera place: heading_ eases toward that yaw,
 * wanted_position() turns the offset by heading_, and the position eases toward the result. So
 * heading_ has to be updated before wanted_position() is called.
 */
#include "platform/packages/car/CarCamera.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/packages/car/CarCameraConfig.h"

namespace uw {

UW_DESCRIBE(CarCamera, Component) {
    d.field("car", &CarCamera::car)
        .field("offset", &CarCamera::offset)
        .field("look_offset", &CarCamera::look_offset)
        .field("follow", &CarCamera::follow)
        .field("turn_follow", &CarCamera::turn_follow);
}

namespace {
// The share of the way covered this frame when closing at `rate` per
// second: the same path at any frame time.
float ease(float rate, float dt) { return rate > 0 ? 1.0f - std::exp(-rate * dt) : 1.0f; }

float yaw_of(const Transform& t) {
    const Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * kRadToDeg;
}

// Brings an angle into -180 up to but not including 180, so a turn goes the short way: 350 gives
// -10, and -190 gives 170.
float wrap_degrees(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}
}  // namespace

CarCameraConfig* CarCamera::config() const {
    if (!car) return nullptr;
    CarCameraConfig* cfg = car->get_component<CarCameraConfig>();
    return cfg && cfg->is_active_and_enabled() ? cfg : nullptr;
}

Vec3 CarCamera::effective_offset() const {
    const CarCameraConfig* cfg = config();
    if (!cfg) return offset;
    return {offset.x * cfg->distance_scale, offset.y * cfg->distance_scale + cfg->height_offset,
            offset.z * cfg->distance_scale};
}

// Needs a car; on_frame() returns early without one.
Vec3 CarCamera::wanted_position() const {
    const Transform& t = car->transform();
    return t.position() + Quat::angle_axis(heading_, Vec3::up()) * effective_offset();
}

// Uses the car's own yaw, not the eased heading_, so the aim turns with the car while the position
// lags.
Vec3 CarCamera::look_point() const {
    const Transform& t = car->transform();
    return t.position() + Quat::angle_axis(yaw_of(t), Vec3::up()) * look_offset;
}

void CarCamera::on_frame() {
    if (!car) return;
    const float yaw = yaw_of(car->transform());
    // A new car or a cut: no sweep across the town to get there.
    CarCameraConfig* cfg = config();
    const bool cut = snap_pending_ || followed_ != car || configured_ != cfg;
    snap_pending_ = false;
    followed_ = car;
    configured_ = cfg;
    const float dt = engine().delta_time();
    // heading_ itself is not wrapped, only the difference: from 170 toward -170 it moves up by 20,
    // not back by 340.
    heading_ = cut ? yaw : heading_ + wrap_degrees(yaw - heading_) * ease(turn_follow, dt);
    const Vec3 want = wanted_position();
    transform().set_position(cut ? want : lerp(transform().position(), want, ease(follow, dt)));
    transform().look_at(look_point());
}

}  // namespace uw

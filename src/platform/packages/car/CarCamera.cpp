#include "platform/packages/car/CarCamera.h"

#include "platform/packages/car/CarCameraConfig.h"

namespace uw {

UW_DESCRIBE(CarCamera, ChaseCamera) { d.field("car", &CarCamera::car); }

CarCameraConfig* CarCamera::config() const {
    if (!car) return nullptr;
    CarCameraConfig* cfg = car->get_component<CarCameraConfig>();
    return cfg && cfg->is_active_and_enabled() ? cfg : nullptr;
}

Vec3 CarCamera::placement() const {
    const CarCameraConfig* cfg = config();
    if (!cfg) return offset;
    return {offset.x * cfg->distance_scale, offset.y * cfg->distance_scale + cfg->height_offset,
            offset.z * cfg->distance_scale};
}

bool CarCamera::changed() {
    CarCameraConfig* cfg = config();
    const bool changed = configured_ != cfg;
    configured_ = cfg;
    return changed;
}

}  // namespace uw

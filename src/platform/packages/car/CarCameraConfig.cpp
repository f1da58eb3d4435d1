/*
 * Publishes a car's camera distance scale and height offset as reflected fields.
 */
#include "platform/packages/car/CarCameraConfig.h"

namespace uw {

UW_DESCRIBE(CarCameraConfig, Component) {
    d.field("distance_scale", &CarCameraConfig::distance_scale)
        .field("height_offset", &CarCameraConfig::height_offset);
}

}  // namespace uw

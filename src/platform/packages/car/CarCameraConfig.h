#pragma once
// A car's own camera settings: while this component is enabled, a chase
// camera following the car sits as far back and as high as these say (a
// lorry wants the camera farther off than a coupe). Disabled, the camera
// keeps its own view.

#include "platform/core/Describe.h"

namespace uw {

class CarCameraConfig : public Component {
    UW_COMPONENT(CarCameraConfig)
public:
    float distance_scale = 1;  // times the view's offset
    float height_offset = 0;   // metres added above the view's offset
};

}  // namespace uw

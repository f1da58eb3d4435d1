#pragma once
// The driver's choice of camera views: a list of placements of the chase
// camera (far behind, close behind, on the bonnet, high above, ...) and a
// counter of the view in use. "Change view" moves the counter on; the next
// value not below the number of views (or below zero) starts again at the
// first view, so a counter set out of range always lands on the first one.

#include <vector>

#include "platform/core/Describe.h"

namespace uw {

class CarCamera;

struct CarCameraView {
    UW_RECORD(CarCameraView)
    Vec3 offset{0, 2.2f, -6.5f};   // metres, in the car's heading
    Vec3 look_offset{0, 1.0f, 0};  // metres, in the car's heading
    float follow = 6;              // per second; 0: exactly in place
    float turn_follow = 4;         // per second; 0: turns with the car
};

class CarCameraManager : public Component {
    UW_COMPONENT(CarCameraManager)
public:
    CarCameraManager();

    std::vector<CarCameraView> views;
    int32_t current_view = 0;
    Ref<CarCamera> camera;  // none: the chase camera on this object

    // "Change view": the next view, or the first after the last.
    void change_view();
    // Puts the chase camera in the current view, at once.
    void apply_view();
    CarCamera* chase_camera() const;

    void on_start() override;
};

}  // namespace uw

#pragma once
// The chase camera of a car: it keeps behind and above the followed car in
// the car's heading and looks at a point on it. It closes on its place and
// swings round behind a turning car smoothly, so the car leads the camera
// through a bend instead of dragging it rigidly. A camera configuration on
// the followed car, while enabled, scales how far back and how high it
// sits for that car. A new car, a new view or the configuration coming or
// going is a cut: the camera is at its new place at once.

#include "platform/core/Describe.h"

namespace uw {

class CarCameraConfig;

class CarCamera : public Component {
    UW_COMPONENT(CarCamera)
public:
    Ref<GameObject> car;           // the followed car
    Vec3 offset{0, 2.2f, -6.5f};   // metres, in the car's heading: right, up, ahead
    Vec3 look_offset{0, 1.0f, 0};  // metres, in the car's heading: what it looks at
    float follow = 6;              // per second it closes on its place; 0: always exactly there
    float turn_follow = 4;         // per second it swings round behind; 0: turns with the car

    // Where the camera belongs now, with the car's camera configuration.
    Vec3 wanted_position() const;
    Vec3 look_point() const;
    // In place at once (a cut): the next frame step puts it exactly there.
    void snap() { snap_pending_ = true; }

    void on_enable() override { snap(); }
    void on_frame() override;

private:
    Vec3 effective_offset() const;
    CarCameraConfig* config() const;
    float heading_ = 0;  // degrees about up: the heading the camera sits in
    bool snap_pending_ = true;
    Ref<GameObject> followed_;
    Ref<CarCameraConfig> configured_;  // the configuration it sat by last frame
};

}  // namespace uw

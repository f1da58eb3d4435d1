#pragma once
// What the car's and the motorbike's cameras have in common: a camera that
// keeps behind and above the vehicle it follows, in the vehicle's heading,
// and looks at a point on it. It closes on its place and swings round
// behind a turning vehicle smoothly, so the vehicle leads the camera
// through a bend instead of dragging it rigidly. A new vehicle followed, a
// snap() or the camera coming on is a cut: the camera is at its new place
// at once.

#include "platform/core/Describe.h"

namespace uw {

class ChaseCamera : public Component {
    UW_COMPONENT(ChaseCamera)
public:
    Vec3 offset{0, 2.2f, -6.5f};   // metres, in the vehicle's heading: right, up, ahead
    Vec3 look_offset{0, 1.0f, 0};  // metres, in the vehicle's heading: what it looks at
    float follow = 6;              // per second it closes on its place; 0: always exactly there
    float turn_follow = 4;         // per second it swings round behind; 0: turns with the vehicle

    // Where the camera belongs now, and what it looks at; the vehicle
    // followed must be there.
    Vec3 wanted_position() const;
    Vec3 look_point() const;
    // In place at once (a cut): the next frame step puts it exactly there.
    void snap() { snap_pending_ = true; }

    void on_enable() override { snap(); }
    void on_frame() override;

protected:
    // What it follows now; none: it stays where it is.
    virtual GameObject* followed() const = 0;
    // The offset it sits at now (a car's own camera settings may change it).
    virtual Vec3 placement() const { return offset; }
    // Whether something else makes this frame a cut.
    virtual bool changed() { return false; }

private:
    float heading_ = 0;  // degrees about up: the heading the camera sits in
    bool snap_pending_ = true;
    Ref<GameObject> last_followed_;
};

}  // namespace uw

#pragma once
// The camera of a ridden motorbike. It has three follow targets authored in
// the scene and follows the first: behind and above it in its heading,
// closing on its place and swinging round behind it smoothly. Each time the
// camera is enabled the game's rules choose the target (see
// MotorbikeRules), then the camera cuts to its place behind it.

#include "platform/core/Describe.h"

namespace uw {

class MotorbikeCamera : public Component {
    UW_COMPONENT(MotorbikeCamera)
public:
    Ref<GameObject> first_target;  // the one followed
    Ref<GameObject> second_target;
    Ref<GameObject> third_target;
    Vec3 offset{0, 1.8f, -4.5f};   // metres, in the target's heading: right, up, ahead
    Vec3 look_offset{0, 0.9f, 0};  // metres, in the target's heading
    float follow = 7;              // per second it closes on its place; 0: always exactly there
    float turn_follow = 5;         // per second it swings round behind; 0: turns with the target

    Vec3 wanted_position() const;
    // In place at once: the next frame step puts it exactly there.
    void snap() { snap_pending_ = true; }

    void on_enable() override;
    void on_frame() override;

private:
    float heading_ = 0;
    bool snap_pending_ = true;
    Ref<GameObject> followed_;
};

}  // namespace uw

#pragma once
// The camera behind the on-foot character: it keeps an offset in the
// target's heading (behind and above it) and looks at a point above the
// target's feet. With smoothing it eases toward that place instead of
// jumping there.

#include "platform/reflect/Describe.h"

namespace uw {

class FollowCamera : public Component {
    UW_COMPONENT(FollowCamera)
public:
    Ref<GameObject> target;
    Vec3 offset{0, 2.5f, -4.5f};  // in the target's heading
    Vec3 look_offset{0, 1.5f, 0};
    float smoothing = 0;  // per second; 0: stays exactly in place

    // Where the camera belongs now.
    Vec3 wanted_position() const;
    void on_frame() override;
};

}  // namespace uw

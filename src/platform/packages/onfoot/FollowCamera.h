#pragma once
// The camera behind the on-foot character: it keeps an offset in the
// target's heading (behind and above it, or over a shoulder) and looks at a
// point kept in the target's heading too, so a camera beside the character
// can look along its heading rather than across at it. With smoothing it
// eases toward that place instead of jumping there. It moves at the end of
// each frame, after every frame step: the character reads the stick
// against the view the player steered by, whichever of the two came on
// last.

#include "platform/core/Describe.h"

namespace uw {

class FollowCamera : public Component {
    UW_COMPONENT(FollowCamera)
public:
    Ref<GameObject> target;
    Vec3 offset{0, 2.5f, -4.5f};   // in the target's heading
    Vec3 look_offset{0, 1.5f, 0};  // in the target's heading
    float smoothing = 0;           // per second; 0: stays exactly in place
    // Metres it keeps from anything solid between the target and its place:
    // a wall there brings it in toward the target, looking the same way,
    // instead of into the wall. 0: it goes where its offset says.
    float clearance = 0;

    // Where the camera belongs now.
    Vec3 wanted_position() const;
    void on_enable() override;

private:
    Sequence follow();
    void place();
    // `want`, or nearer the target where something solid stands between.
    Vec3 kept_clear(Vec3 want) const;
    SequenceHandle following_;
};

}  // namespace uw

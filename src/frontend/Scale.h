#pragma once
// On each mission button of the carousel: grows the button while it sits in
// the carousel's focus area and shrinks it back when it leaves, easing
// toward the size each frame.

#include "platform/core/Describe.h"
#include "platform/math/Math.h"
#include "platform/ui/Button.h"

class Scale : public uw::Component {
    UW_COMPONENT(Scale)
public:
    int32_t Levelno = 0;

    void Enlarge(bool lar);

    bool is_large() const { return large; }
    // The size to ease toward in the scene with this build index.
    static uw::Vec3 target_scale(int build_index, bool large);
    // One easing step of `dt` seconds at `speed`.
    static uw::Vec3 step_toward(uw::Vec3 current, uw::Vec3 target, float dt, float speed);

    void on_create() override;
    void on_frame() override;

private:
    bool large = false;
    float speed = 2;
    uw::Ref<uw::Button> btn;
};

#pragma once
// The police chase of the opening chain: the cars drive along the scene's
// own forward axis at 6 m/s while the scene is on; its camera animation
// starts after 1 s, the overlay comes on at 4 s and the scene ends itself
// at 6 s.

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Describe.h"

class PoliceScene : public uw::Component {
    UW_COMPONENT(PoliceScene)
public:
    static constexpr float kCarSpeed = 6;  // metres per second

    std::vector<uw::Ref<uw::GameObject>> policeCars;
    uw::Ref<uw::Animator> camera;  // the scene camera's animation, enabled to start it
    uw::Ref<uw::GameObject> fadeout;

    uw::Sequence Police();

    void on_create() override;
    void on_frame() override;
};

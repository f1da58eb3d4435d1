#pragma once
// The street fight of the opening chain: the companion runs in, the player
// figure is hurt, the gangsters stop and face it, it turns to the second
// gangster, the scene's closing overlay comes on and the scene ends itself
// 10.05 s after it began.

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Describe.h"

class FightingScene : public uw::Component {
    UW_COMPONENT(FightingScene)
public:
    std::vector<uw::Ref<uw::Animator>> gangsters;  // at least two: the player figure turns to the second
    uw::Ref<uw::Animator> player;
    uw::Ref<uw::Animator> companion;
    uw::Ref<uw::GameObject> Canvas;  // the scene's closing overlay

    uw::Sequence Fight();
    void FadeOut();

    void on_create() override;
};

#pragma once
// The focus area of the mission carousel: the mission button inside it is
// enlarged and its mission number remembered by the scene's LevelSelect.

#include "frontend/LevelSelect.h"
#include "platform/core/Describe.h"
#include "platform/ui/UiCollider.h"

class Checktrigger : public uw::Component, public uw::UiTriggerListener {
    UW_COMPONENT(Checktrigger)
public:
    uw::Ref<LevelSelect> ls;

    void on_area_enter(uw::UiCollider& other) override;
    void on_area_exit(uw::UiCollider& other) override;
};

#pragma once
// A billboard: its object turns to face the main camera every frame (a
// gunman's health bar, a marker), upright.

#include "platform/core/Describe.h"

class CamLookAt : public uw::Component {
    UW_COMPONENT(CamLookAt)
public:
    void on_frame() override;
};

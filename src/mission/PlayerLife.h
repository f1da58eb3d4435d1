#pragma once
// The mission's side of the player character's health: its death loses the
// mission (status "Loose", then the level check), a revive stands it up
// with half of its health and no shield and hands the owned weapons out
// again, and the HUD's health bar follows the health.
//
// Sits on the player character's object, beside its CharacterHealth.

#include "platform/core/Describe.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/ui/Slider.h"

class PlayerLife : public uw::Component {
    UW_COMPONENT(PlayerLife)
public:
    uw::Ref<uw::Slider> healthBar;  // the HUD's; may be absent

    void on_create() override;
    void on_start() override;

private:
    void died();
    void respawned();
    void show_health();
    uw::CharacterHealth* health() const;
};

#pragma once
// Auto head-shot, on the mission HUD's canvas: while the aid is on it holds
// the crosshair on the nearest enemy head in sight. The heads put
// themselves on its list (EnemyAutoHeadShoot).
//
// It also carries the auto-aim button: switching that aid on clears this
// list, the list of the aid being switched off.

#include <vector>

#include "platform/core/Describe.h"
#include "platform/ui/UiRect.h"

class EnemyAutoHeadShoot;

class AutoHeadAimScript : public uw::Component {
    UW_COMPONENT(AutoHeadAimScript)
public:
    uw::Ref<uw::GameObject> ObjectEnemy;                   // the aim target, or none
    uw::Ref<uw::UiRect> Crosshire;                         // anchored at the canvas centre
    std::vector<uw::Ref<EnemyAutoHeadShoot>> EnemiesList;  // the candidates, in the order they came

    // Picks the nearest head again (ties: the earliest on the list).
    void Checkmindistance();
    // Puts `UI_Element` over `WorldObject` on the canvas `canves`.
    void changepos(uw::GameObject& WorldObject, uw::UiRect& UI_Element, uw::UiRect& canves);
    // The auto-aim button.
    void AutoAim();

    void on_start() override;
    void on_frame() override;
};

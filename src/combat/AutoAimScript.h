#pragma once
// Auto-aim, on the mission HUD's canvas: while the aid is on it holds the
// crosshair 25 canvas units above the nearest enemy in sight, so the
// player's shots go there. The enemies put themselves on its list as they
// come into sight and take themselves off as they leave it (or die).
//
// It also carries the auto head-shot button: switching that aid on clears
// this list, the list of the aid being switched off.

#include <vector>

#include "platform/core/Describe.h"
#include "platform/ui/UiRect.h"

class EnemyBehaviour;

class AutoAimScript : public uw::Component {
    UW_COMPONENT(AutoAimScript)
public:
    uw::Ref<uw::GameObject> ObjectEnemy;               // the aim target, or none
    uw::Ref<uw::UiRect> Crosshire;                     // anchored at the canvas centre
    std::vector<uw::Ref<EnemyBehaviour>> EnemiesList;  // the candidates, in the order they came
    uw::Ref<uw::GameObject> oldobj;                    // the previous aim target

    // Picks the nearest candidate again (ties: the earliest on the list).
    void Checkmindistance();
    // Puts `UI_Element` over `WorldObject` on the canvas `canves`.
    void changepos(uw::GameObject& WorldObject, uw::UiRect& UI_Element, uw::UiRect& canves);
    // The auto head-shot button.
    void AutoHeadshoot();

    void on_start() override;
    void on_frame() override;
};

// Where the crosshair rests while no aid holds it, in canvas units.
constexpr uw::Vec2 kCrosshairRest{0, 10};

// The aids' test of a candidate: on screen, away from the left and right
// edges, in front of the main camera, and no further than 50 from the
// player. No main camera, no candidate.
bool AutoAimVisible(uw::Vec3 position, float Distance);

#pragma once
// Every gunman and every civilian carries one. It plays a gunman's hit
// reaction, sends a badly hurt civilian running, puts the character on the
// auto-aim list while it is in sight, and handles a death exactly once: a
// civilian falls and is gone 2 s later; a gunman is switched off, counted
// off the mission's objectives, and may reveal a mission item.
//
// A death is reported by setting `isDead` and `isOnce` together (the
// health's deactivation does it for gunmen, a vehicle striking a civilian
// does it for civilians); the next frame step handles it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Describe.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/ui/Slider.h"

class AutoAimScript;

class EnemyBehaviour : public uw::Component {
    UW_COMPONENT(EnemyBehaviour)
public:
    float Distance = 0;                            // from the player, while it takes part in auto-aim
    bool isAutoAim = false;                        // takes part in auto-aim
    bool isadd = false;                            // on the auto-aim list
    uw::Ref<AutoAimScript> autoAim;                // the scene's, found at start
    uw::Ref<uw::GameObject> Bagpos;                // revealed by this gunman's death in missions 2 and 4
    std::vector<uw::Ref<uw::GameObject>> Players;  // the player character of each set-up
    uw::Ref<uw::GameObject> target;                // the one of the chosen set-up, at start
    bool isDead = false;                           // never cleared
    bool isOnce = false;                           // a death waits to be handled
    uw::Ref<uw::CharacterHealth> health;           // a civilian's is found at start
    bool Objective = false;                        // this gunman's death may reveal `Bagpos`
    uw::Ref<uw::Slider> healthBar;                 // the bar over its head
    bool isrun = false;                            // the civilian has started its flight

    void Hurt();

    void on_start() override;
    void on_frame() override;

private:
    uw::Sequence Shoot();
    uw::Sequence RunTime();
    bool civilian() const { return compare_tag("Civilian"); }
    void TakePartInAutoAim();
    void HandleDeath();
    void CivilianDies();
    void GunmanDies();
    void reveal(const uw::Ref<uw::GameObject>& item, const std::string& otherwise) const;
    void missing(const std::string& what) const;
    // The first clip player on the character or below it.
    uw::AnimationPlayer& body() const;
};

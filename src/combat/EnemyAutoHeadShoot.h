#pragma once
// An enemy's head in auto head-shot: while the aid is on and the enemy
// lives, the head puts itself on the aid's list when it comes into sight
// and takes itself off when it leaves it; a dead enemy's head leaves the
// list for good. Sits on the head object, below the enemy's
// EnemyBehaviour.

#include <vector>

#include "platform/core/Describe.h"

class AutoHeadAimScript;
class EnemyBehaviour;

class EnemyAutoHeadShoot : public uw::Component {
    UW_COMPONENT(EnemyAutoHeadShoot)
public:
    float Distance = 0;                            // from the player, while it takes part
    bool isAutoAim = false;                        // takes part in auto head-shot
    uw::Ref<AutoHeadAimScript> autoAim;            // the scene's, found at start
    bool isadd = false;                            // on the list
    std::vector<uw::Ref<uw::GameObject>> Players;  // the player character of each set-up
    uw::Ref<uw::GameObject> target;                // the one of the chosen set-up, at start

    void on_start() override;
    void on_frame() override;

private:
    void Leave(AutoHeadAimScript& aim);
};

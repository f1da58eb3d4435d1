#pragma once
// Opens the revive offer when the player dies. The failure sequence stops
// the game and opens the failure panel half a second after the death; in
// that same frame the offer takes the failure panel's place, so the player
// decides with the game stopped, and the failure panel only comes back if
// they give up. A revive closes the offer and the game goes on.
//
// Sits on the mission manager's object; listens to the chosen player
// set-up's character.

#include "mission/LevelManager.h"
#include "platform/core/Describe.h"

class ReviveOpener : public uw::Component {
    UW_COMPONENT(ReviveOpener)
public:
    uw::Ref<LevelManager> Manager;

    uw::Sequence OfferRevive();

    void on_start() override;

private:
    void offer_after_death();
};

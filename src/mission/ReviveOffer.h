#pragma once
// The revive offer panel: while it is up, a rewarded video watched to the
// end revives the player (the mission manager's onRewardedVideoCompleted);
// its "watch a video" control starts the video. The potion and give-up
// controls call the mission manager directly.
//
// Sits on the offer panel itself, so the subscription ends whenever the
// panel closes, whoever closes it.

#include "mission/LevelManager.h"
#include "platform/core/Describe.h"

class ReviveOffer : public uw::Component {
    UW_COMPONENT(ReviveOffer)
public:
    uw::Ref<LevelManager> Manager;

    void WatchVideo();

    void on_enable() override;
    void on_disable() override;
};

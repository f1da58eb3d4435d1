#pragma once
// The on-foot camera and the minimap are one each for the whole mission
// scene, while there is a player set-up per vehicle: at the mission's
// start they take up the character of the set-up in play (the profile's
// chosen vehicle), so that the vehicles, which switch that one camera and
// that one minimap, always switch the ones the player sees. What belongs
// to one set-up on the HUD shows only for the set-up in play.

#include <vector>

#include "platform/core/Describe.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/packages/onfoot/FollowCamera.h"

class PlayerFollowers : public uw::Component {
    UW_COMPONENT(PlayerFollowers)
public:
    std::vector<uw::Ref<uw::GameObject>> characters;  // the on-foot character per vehicle number, from 1
    uw::Ref<uw::FollowCamera> camera;
    uw::Ref<uw::Minimap> map;
    // Per vehicle number, from 1: what only the set-up in play shows (its
    // own buttons on the HUD); the others' are switched off.
    std::vector<uw::Ref<uw::GameObject>> shown;

    // The character of the set-up in play: the chosen vehicle's, or the
    // first set-up's when the scene has none for it, as the mission manager
    // chooses.
    uw::GameObject* in_play() const;
    size_t in_play_index() const;

    void on_create() override;
};

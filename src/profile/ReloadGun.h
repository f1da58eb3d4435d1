#pragma once
// The auto-reload aid: on for the mission when the profile has charges at
// its start, off for good once they run out; each reload that really starts
// while it is on spends a charge (the profile rules count them).
//
// Place it below the player set-up's PlayerData (on the character or a
// child of it): the engine starts components in scene order, parents
// first, so the mission's 100 charges are granted before this decides.

#include <vector>

#include "platform/core/Describe.h"
#include "platform/packages/onfoot/ShootableWeapon.h"

class ReloadGun : public uw::Component {
    UW_COMPONENT(ReloadGun)
public:
    std::vector<uw::Ref<uw::ShootableWeapon>> guns;
    bool isAutoReload = false;

    // The reload button: the first weapon of the scene.
    void Reload();

    void on_start() override;
    void on_frame() override;

private:
    void switch_guns(bool on);
};

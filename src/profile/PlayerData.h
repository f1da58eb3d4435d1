#pragma once
// The player set-up's data: at mission start it grants the mission's aid
// charges and ammunition, then hands the inventory every weapon the player
// owns, in the order of `Weapons`. It hands them out again whenever asked
// (the mission manager, a revive).

#include <string>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/packages/onfoot/Inventory.h"
#include "profile/WeaponItemBO.h"

class PlayerData : public uw::Component {
    UW_COMPONENT(PlayerData)
public:
    // Bullets of every weapon at the start of a mission.
    static constexpr int32_t kMissionBullets = 500;

    std::vector<WeaponItemBO> Weapons;
    uw::Ref<uw::Inventory> inventory;

    void loadWeapons();

    void on_create() override;
    void on_start() override;

private:
    uw::Inventory* find_inventory() const;
    std::vector<std::string> ammunition_keys();
    void recount_carried_bullets();
};

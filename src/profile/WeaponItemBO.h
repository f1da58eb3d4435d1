#pragma once
// A weapon of the shop: its pickup hands the weapon and its bullets to the
// player's inventory once the item is owned.

#include "platform/packages/onfoot/ItemPickup.h"
#include "profile/StoreItemBO.h"

class WeaponItemBO : public StoreItemBO {
    UW_RECORD(WeaponItemBO)
public:
    uw::Ref<uw::ItemPickup> Weapon;
};

/*
 * Reads an item's lock from the profile's stored flags and describes both shop item types.
 */
#include "profile/StoreItemBO.h"

#include "profile/WeaponItemBO.h"

#include "profile/Preferences.h"

// The flag means locked, so a stored 0 marks an owned item.
bool StoreItemBO::getitemstate() const { return Preferences::GetBool(preferenceKey, true); }

UW_DESCRIBE(StoreItemBO, uw::NoBase) {
    d.field("itemImage", &StoreItemBO::itemImage)
        .field("itemPrice", &StoreItemBO::itemPrice)
        .field("preferenceKey", &StoreItemBO::preferenceKey)
        .op("getitemstate", &StoreItemBO::getitemstate);
}

UW_DESCRIBE(WeaponItemBO, StoreItemBO) { d.field("Weapon", &WeaponItemBO::Weapon); }

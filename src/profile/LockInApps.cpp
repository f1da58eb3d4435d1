/*
 * Does all its work in on_create(), where a stored flag decides whether the defaults are written,
 * so later creations leave the player's progress alone.
 */
#include "profile/LockInApps.h"

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "profile/Preferences.h"

UW_DESCRIBE(LockInApps, uw::Component) {}

void LockInApps::on_create() {
    if (Preferences::GetBool("isNotFirstTime", false)) return;
    Preferences& profile = Preferences::Instance();
    profile.Reset();
    // Has to come after Reset(), which clears the store: written earlier, the flag would be lost
    // and the next creation would reset everything again.
    Preferences::SetBool("isNotFirstTime", true);
    for (const char* item : {"Pistol1", "Pistol2", "Pistol3", "Pistol4", "Pistol5", "Vest1", "Vest2", "Vest3",
                             "Drink", "AutoAim", "AutoHeadShoot", "AutoRelode"})
        Preferences::SetBool(item, true);
    auto& store = uw::engine().service<uw::SettingsStore>();
    for (const char* key : {"Pistol2Bullets", "AssaultRifleBullets", "MachineGunBullets", "ShotgunBullets"})
        store.set_int(key, 0);
    store.set_int("PistolBullets", 20);
    profile.set_AutoHeadShoot(2);
    profile.set_AutoAim(2);
    profile.set_AutoReload(2);
    profile.set_RevivePotion(1);
}

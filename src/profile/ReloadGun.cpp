/*
 * Turns automatic reloading on for the listed guns at start if the profile holds charges, then
 * watches each frame for the count to run out. The flag in GameManager is the one the profile
 * rules read when a reload begins, so it changes together with the local one.
 */
#include "profile/ReloadGun.h"

#include "platform/core/Engine.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"

UW_DESCRIBE(ReloadGun, uw::Component) {
    d.field("guns", &ReloadGun::guns)
        .field("isAutoReload", &ReloadGun::isAutoReload)
        .op("Reload", &ReloadGun::Reload);
}

void ReloadGun::switch_guns(bool on) {
    for (auto& gun : guns)
        if (uw::ShootableWeapon* g = gun.get()) g->auto_reload = on;
}

void ReloadGun::on_start() {
    if (Preferences::Instance().AutoReload() <= 0) return;
    isAutoReload = true;
    GameManager::Instance().isAutoReload = true;
    switch_guns(true);
}

void ReloadGun::on_frame() {
    GameManager& state = GameManager::Instance();
    // Clearing both flags makes the switch-off run once: when the count goes from 1 to 0, later
    // frames return here.
    if (!state.isAutoReload || Preferences::Instance().AutoReload() > 0 || !isAutoReload) return;
    isAutoReload = false;
    state.isAutoReload = false;
    switch_guns(false);
}

void ReloadGun::Reload() {
    uw::Scene* scene = uw::engine().active_scene();
    if (uw::ShootableWeapon* gun = scene ? scene->find_first<uw::ShootableWeapon>() : nullptr)
        gun->start_reload();
}

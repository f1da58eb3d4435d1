#include "mission/ReviveOffer.h"

#include "platform/core/Engine.h"
#include "platform/services/AdService.h"
#include "profile/Preferences.h"

namespace {
constexpr const char* kReviveStep = "onRewardedVideoCompleted";
}  // namespace

UW_DESCRIBE(ReviveOffer, uw::Component) {
    d.field("Manager", &ReviveOffer::Manager).op("WatchVideo", &ReviveOffer::WatchVideo);
}

void ReviveOffer::on_enable() {
    LevelManager& manager = *Manager;
    uw::ads().rewarded_video_completed().subscribe(manager, kReviveStep);
    // The count the player decides on, whatever the last mission left shown.
    if (manager.totalrevive)
        manager.totalrevive->text = std::to_string(Preferences::Instance().RevivePotion());
}

void ReviveOffer::on_disable() {
    // The manager goes with the scene; its subscriptions go with it.
    if (LevelManager* manager = Manager.get())
        uw::ads().rewarded_video_completed().unsubscribe(*manager, kReviveStep);
}

void ReviveOffer::WatchVideo() { uw::ads().show_rewarded_video(); }

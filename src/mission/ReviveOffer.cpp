#include "mission/ReviveOffer.h"

#include "platform/AdService.h"
#include "platform/Engine.h"
#include "profile/Preferences.h"

namespace {
constexpr const char* kReviveStep = "onRewardedVideoCompleted";
uw::AdService& ads() { return uw::engine().service<uw::AdService>(); }
}  // namespace

UW_DESCRIBE(ReviveOffer, uw::Component) {
    d.field("Manager", &ReviveOffer::Manager).op("WatchVideo", &ReviveOffer::WatchVideo);
}

void ReviveOffer::on_enable() {
    LevelManager& manager = *Manager;
    ads().rewarded_video_completed().subscribe(manager, kReviveStep);
    // The count the player decides on, whatever the last mission left shown.
    if (manager.totalrevive)
        manager.totalrevive->text = std::to_string(Preferences::Instance().RevivePotion());
}

void ReviveOffer::on_disable() {
    // The manager goes with the scene; its subscriptions go with it.
    if (LevelManager* manager = Manager.get())
        ads().rewarded_video_completed().unsubscribe(*manager, kReviveStep);
}

void ReviveOffer::WatchVideo() { ads().show_rewarded_video(); }

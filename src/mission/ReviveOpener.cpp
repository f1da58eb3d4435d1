#include "mission/ReviveOpener.h"

#include "platform/core/Engine.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/ObjectEvents.h"
#include "platform/services/AdService.h"
#include "profile/GameManager.h"

UW_DESCRIBE(ReviveOpener, uw::Component) {
    d.field("Manager", &ReviveOpener::Manager).seq("OfferRevive", &ReviveOpener::OfferRevive);
}

void ReviveOpener::on_start() {
    // Started after every creation, so the manager has chosen its player.
    uw::GameObject* player = Manager->Player_Main.get();
    auto* health = player ? player->get_component_in_children<uw::CharacterHealth>() : nullptr;
    if (!health) {
        uw::log_error("ReviveOpener: the chosen player set-up has no CharacterHealth");
        return;
    }
    // Heard after the player's own death handling, which listened first.
    uw::ObjectEvents::get().listen(health->game_object(), "OnRagdollDeath", *this,
                                   [this](const uw::EventArgs&) { offer_after_death(); });
}

void ReviveOpener::offer_after_death() {
    if (GameManager::Instance().GameStatus != "Loose") return;  // a death after the win changes nothing
    stop_sequence("OfferRevive");
    start_sequence(OfferRevive(), "OfferRevive");
}

uw::Sequence ReviveOpener::OfferRevive() {
    LevelManager& manager = *Manager;
    // Looked at after the frame's sequences have run, so the swap happens
    // in the frame the failure panel opened.
    while (!manager.LevelFailed->active_self()) co_await uw::end_of_frame();
    manager.LevelFailed->set_active(false);
    manager.retrive->set_active(true);

    while (manager.retrive->active_self()) co_await uw::end_of_frame();
    if (GameManager::Instance().GameStatus != "asc") co_return;  // gave up: the failure panel is back
    uw::AdService& ads = uw::engine().service<uw::AdService>();
    ads.hide_big_banner();
    ads.show_banner();
    uw::engine().set_time_scale(1);
}

/*
 * Ties the character's health events to the mission: death goes to the level check, while a
 * respawn or damage ends in a redraw of the health bar. The bar and the health component may each
 * be missing, and the updates then do nothing.
 */
#include "mission/PlayerLife.h"

#include "platform/core/Engine.h"
#include "platform/packages/onfoot/ObjectEvents.h"
#include "profile/GameManager.h"
#include "profile/PlayerData.h"

UW_DESCRIBE(PlayerLife, uw::Component) { d.field("healthBar", &PlayerLife::healthBar); }

uw::CharacterHealth* PlayerLife::health() const { return game_object().get_component<uw::CharacterHealth>(); }

// Listening starts at creation because ReviveOpener listens for the same death in on_start and
// reads GameStatus, which died() must have set by then.
void PlayerLife::on_create() {
    uw::ObjectEvents& events = uw::ObjectEvents::get();
    events.listen(game_object(), "OnRagdollDeath", *this, [this](const uw::EventArgs&) { died(); });
    events.listen(game_object(), "OnRespawn", *this, [this](const uw::EventArgs&) { respawned(); });
    events.listen(game_object(), "OnDamage", *this, [this](const uw::EventArgs&) { show_health(); });
}

void PlayerLife::on_start() { show_health(); }

void PlayerLife::died() {
    GameManager& game = GameManager::Instance();
    // Shot down under the result panel's count: the mission stays won.
    if (game.GameStatus == "Win") return;
    game.GameStatus = "Loose";
    game.LevelCheck();
}

void PlayerLife::respawned() {
    // With a maximum of 100 the player returns with 50.
    if (uw::CharacterHealth* h = health()) {
        // A revive is a second chance, not a fresh start.
        h->set_health(0.5f * h->max_health);
        h->set_shield(0);
        h->set_spawn_time(uw::engine().time());
    }
    if (auto* data = game_object().get_component_in_parent<PlayerData>()) data->loadWeapons();
    show_health();
}

void PlayerLife::show_health() {
    if (!healthBar) return;
    if (uw::CharacterHealth* h = health()) healthBar->set_value(h->health());
}

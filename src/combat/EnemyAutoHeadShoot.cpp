/*
 * Tests every frame whether this head can be aimed at and passes only the changes on to the
 * scene's AutoHeadAimScript. The start step finds the player and the aid; the frame step measures
 * the distance, asks AutoAimVisible, and compares the answer with isadd, so a head that stays in
 * sight is pushed once. Each change to the shared EnemiesList is followed by Checkmindistance, so
 * the aid chooses again from the new list.
 */
#include "combat/EnemyAutoHeadShoot.h"

#include <algorithm>

#include "combat/AutoAimScript.h"
#include "combat/AutoHeadAimScript.h"
#include "combat/CombatKit.h"
#include "combat/EnemyBehaviour.h"
#include "platform/core/Engine.h"
#include "profile/GameManager.h"

UW_DESCRIBE(EnemyAutoHeadShoot, uw::Component) {
    using E = EnemyAutoHeadShoot;
    d.field("Distance", &E::Distance)
        .field("isAutoAim", &E::isAutoAim)
        .field("autoAim", &E::autoAim)
        .field("isadd", &E::isadd)
        .field("Players", &E::Players)
        .field("target", &E::target);
}

void EnemyAutoHeadShoot::on_start() {
    target = combat::chosen_player(Players, *this);
    autoAim = game_object().scene().find_first<AutoHeadAimScript>();
}

void EnemyAutoHeadShoot::Leave(AutoHeadAimScript& aim) {
    // Erasing removes every equal entry and changes nothing when there is none, so a head that was
    // not listed may also leave.
    std::erase(aim.EnemiesList, uw::Ref<EnemyAutoHeadShoot>(this));
    aim.Checkmindistance();
}

void EnemyAutoHeadShoot::on_frame() {
    const GameManager& game = GameManager::Instance();
    if (game.isAutoAim || !game.isAutoHeadShoot) isadd = false;
    // Without the HUD's aid or a player (said at start) there is nothing to aim at.
    AutoHeadAimScript* aim = autoAim.get();
    const uw::GameObject* player = target.get();
    const EnemyBehaviour* enemy = game_object().get_component_in_parent<EnemyBehaviour>();
    if (!aim || !player || !enemy) return;

    if (isAutoAim && game.isAutoHeadShoot && !enemy->isDead) {
        const uw::Vec3 here = transform().position();
        Distance = uw::distance(player->transform().position(), here);
        if (AutoAimVisible(here, Distance)) {
            uw::debug_log("a");
            if (!isadd) {
                uw::debug_log("b");
                isadd = true;
                aim->EnemiesList.push_back(this);
                aim->Checkmindistance();
            }
        } else if (isadd) {
            isadd = false;
            Leave(*aim);
        }
    }
    // This runs in every frame after the death, not just the first; isadd plays no part in it.
    if (enemy->isDead && game.isAutoHeadShoot) Leave(*aim);
}

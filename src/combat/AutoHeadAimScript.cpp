/*
 * Chooses the nearest head from a list of candidates and keeps the crosshair on it.
 * Checkmindistance sets ObjectEnemy from EnemiesList, and on_frame places the crosshair over that
 * object each frame. It mirrors AutoAimScript with the roles of the two GameManager flags swapped,
 * and both fall back to the same kCrosshairRest. A change to the switching rules in one has to be
 * matched in the other.
 */
#include "combat/AutoHeadAimScript.h"

#include "combat/AutoAimScript.h"
#include "combat/EnemyAutoHeadShoot.h"
#include "platform/core/Engine.h"
#include "platform/view/Camera.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"

UW_DESCRIBE(AutoHeadAimScript, uw::Component) {
    using A = AutoHeadAimScript;
    d.field("ObjectEnemy", &A::ObjectEnemy)
        .field("Crosshire", &A::Crosshire)
        .field("EnemiesList", &A::EnemiesList)
        .op("Checkmindistance", &A::Checkmindistance)
        .op("AutoAim", &A::AutoAim);
}

void AutoHeadAimScript::on_start() { Checkmindistance(); }

// Purging comes first because the loop dereferences each entry. An empty list drops the target
// too, so that on_frame doesn't move the crosshair off its rest position.
void AutoHeadAimScript::Checkmindistance() {
    // A head destroyed while on the list counts as not there.
    std::erase_if(EnemiesList, [](const uw::Ref<EnemyAutoHeadShoot>& e) { return e.is_none(); });
    if (EnemiesList.empty()) {
        ObjectEnemy.reset();
        if (Crosshire) Crosshire->anchored_position = kCrosshairRest;
        return;
    }
    uw::debug_log("Df");
    const EnemyAutoHeadShoot* nearest = EnemiesList.front().get();
    // Only a strictly smaller Distance replaces the choice, so of two heads at 6 the one listed
    // first stays.
    for (const uw::Ref<EnemyAutoHeadShoot>& e : EnemiesList)
        if (e->Distance < nearest->Distance) nearest = e.get();
    ObjectEnemy = &nearest->game_object();
}

// Maps the 0 to 1 viewport onto a canvas measured from its centre: at (0.25, 0.5) on 1000 by 600,
// x is 250 - 500 = -250 and y is 0. No upward offset is added, as the tracked object is the head
// itself. Without a main camera the element stays where it was.
void AutoHeadAimScript::changepos(uw::GameObject& WorldObject, uw::UiRect& UI_Element, uw::UiRect& canves) {
    const uw::Camera* camera = uw::Camera::main();
    if (!camera) return;
    const uw::Vec2 size = canves.size;
    const uw::Vec3 v = camera->world_to_viewport(WorldObject.transform().position());
    UI_Element.anchored_position = {v.x * size.x - size.x * 0.5f, v.y * size.y - size.y * 0.5f};
}

// The order matters: follow the target, then settle the flags, then rest the crosshair if neither
// aid is on, so the rest position wins in the frame an aid ends.
void AutoHeadAimScript::on_frame() {
    GameManager& game = GameManager::Instance();
    if (uw::GameObject* head = ObjectEnemy.get())
        changepos(*head, *Crosshire, *uw::Ref<uw::UiRect>(game_object().get_component<uw::UiRect>()));
    if (!game.isAutoHeadShoot && !EnemiesList.empty()) EnemiesList.clear();
    if (game.isAutoHeadShoot && Preferences::Instance().AutoHeadShoot() <= 0) game.isAutoHeadShoot = false;
    if (Crosshire && !game.isAutoAim && !game.isAutoHeadShoot) Crosshire->anchored_position = kCrosshairRest;
}

// Pressing it while auto-aim is on only clears that flag. Switching on requires a remaining use,
// and takes the head-shot flag, list and target away together so that no old head keeps the
// crosshair.
void AutoHeadAimScript::AutoAim() {
    GameManager& game = GameManager::Instance();
    if (game.isAutoAim) {
        game.isAutoAim = false;
        return;
    }
    if (Preferences::Instance().AutoAim() <= 0) return;
    game.isAutoAim = true;
    game.isAutoHeadShoot = false;
    EnemiesList.clear();
    ObjectEnemy.reset();
}

/*
 * Chooses an auto-aim target from a list of candidates and moves the crosshair onto it.
 * Checkmindistance turns EnemiesList into ObjectEnemy, and on_frame then follows that object
 * through changepos until the target changes or is reset. Whether the aid is on lives in
 * GameManager, shared with the head-shot aid, while the uses left are kept in Preferences. The
 * target is not chosen again by on_frame, so Checkmindistance has to run after the list changes
 * for the crosshair to move to another enemy.
 */
#include "combat/AutoAimScript.h"

#include "combat/EnemyBehaviour.h"
#include "platform/core/Engine.h"
#include "platform/view/Camera.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"

namespace {

// The crosshair sits this far above an enemy's feet, on its body.
constexpr float kAboveTheFeet = 25;
constexpr float kFurthest = 50;
// A fraction of the viewport's width: x has to lie strictly between 0.05 and 0.95.
constexpr float kEdge = 0.05f;

}  // namespace

UW_DESCRIBE(AutoAimScript, uw::Component) {
    using A = AutoAimScript;
    d.field("ObjectEnemy", &A::ObjectEnemy)
        .field("Crosshire", &A::Crosshire)
        .field("EnemiesList", &A::EnemiesList)
        .field("oldobj", &A::oldobj)
        .op("Checkmindistance", &A::Checkmindistance)
        .op("AutoHeadshoot", &A::AutoHeadshoot);
}

// Viewport coordinates run from 0 to 1 across the screen, so a point at x 0.03 fails and one at
// 0.5 passes; top and bottom have no such margin. Distance is taken as the caller gives it, not
// measured from `position`, and exactly 50 still counts.
bool AutoAimVisible(uw::Vec3 position, float Distance) {
    const uw::Camera* camera = uw::Camera::main();
    if (!camera) return false;
    const uw::Vec3 v = camera->world_to_viewport(position);
    return v.y > 0 && v.y < 1 && v.x > kEdge && v.x < 1 - kEdge && v.z > 0 && Distance <= kFurthest;
}

void AutoAimScript::on_start() { Checkmindistance(); }

// Destroyed entries have to go first, because the search below reads Distance through every
// reference left.
void AutoAimScript::Checkmindistance() {
    // An enemy destroyed while on the list counts as not there.
    std::erase_if(EnemiesList, [](const uw::Ref<EnemyBehaviour>& e) { return e.is_none(); });
    if (EnemiesList.empty()) {
        // Without a target on_frame stops moving the crosshair, so the rest position set here
        // stays.
        ObjectEnemy.reset();
        if (Crosshire) Crosshire->anchored_position = kCrosshairRest;
        return;
    }
    // The strict comparison keeps the earlier entry on a tie: distances 12, 8, 8 give the second
    // enemy.
    const EnemyBehaviour* nearest = EnemiesList.front().get();
    for (const uw::Ref<EnemyBehaviour>& e : EnemiesList)
        if (e->Distance < nearest->Distance) nearest = e.get();
    ObjectEnemy = &nearest->game_object();
    // Logged only when the target differs from the last one; oldobj outlives an emptied list, so
    // the same enemy coming back is no change.
    if (!oldobj || oldobj != ObjectEnemy) uw::debug_log("Print");
    oldobj = ObjectEnemy;
    uw::debug_log(ObjectEnemy->name() + "    " + uw::to_text(ObjectEnemy.get()));
}

// Viewport coordinates start at a corner, anchored positions at the canvas centre, hence half the
// size is taken off. On an 800 by 600 canvas, a point at (0.75, 0.5) gives x = 600 - 400 = 200 and
// y = 300 - 300 + 25 = 25.
void AutoAimScript::changepos(uw::GameObject& WorldObject, uw::UiRect& UI_Element, uw::UiRect& canves) {
    const uw::Camera* camera = uw::Camera::main();
    if (!camera) return;
    const uw::Vec2 size = canves.size;
    const uw::Vec3 v = camera->world_to_viewport(WorldObject.transform().position());
    UI_Element.anchored_position = {v.x * size.x - size.x * 0.5f,
                                    v.y * size.y - size.y * 0.5f + kAboveTheFeet};
}

void AutoAimScript::on_frame() {
    GameManager& game = GameManager::Instance();
    if (uw::GameObject* enemy = ObjectEnemy.get())
        changepos(*enemy, *Crosshire, *uw::Ref<uw::UiRect>(game_object().get_component<uw::UiRect>()));
    // This comes before the stock check, so when the last use is gone the flag drops in this frame
    // and the list is emptied in the next.
    if (!game.isAutoAim && !EnemiesList.empty()) EnemiesList.clear();
    if (game.isAutoAim && Preferences::Instance().AutoAim() <= 0) game.isAutoAim = false;
    // Last in the frame, so it overrides the position changepos may just have set. With the
    // head-shot aid on, the crosshair is left alone.
    if (Crosshire && !game.isAutoAim && !game.isAutoHeadShoot) Crosshire->anchored_position = kCrosshairRest;
}

// A toggle: switching off needs no stock, switching on needs at least one use left but doesn't
// spend it. The two flags are set as a pair so that both aids are never switched on together here.
// Dropping the target along with the list keeps on_frame from pulling the crosshair back to the
// old enemy.
void AutoAimScript::AutoHeadshoot() {
    GameManager& game = GameManager::Instance();
    if (game.isAutoHeadShoot) {
        game.isAutoHeadShoot = false;
        return;
    }
    if (Preferences::Instance().AutoHeadShoot() <= 0) return;
    game.isAutoHeadShoot = true;
    game.isAutoAim = false;
    EnemiesList.clear();
    ObjectEnemy.reset();
}

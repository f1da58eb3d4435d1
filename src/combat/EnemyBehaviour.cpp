#include "combat/EnemyBehaviour.h"

#include <algorithm>

#include "combat/AutoAimScript.h"
#include "combat/CombatKit.h"
#include "combat/TerrorBehaviour1.h"
#include "mission/LevelManager.h"
#include "mission/MissionRules.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/onfoot/SimpleTurret.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "profile/GameManager.h"

namespace {

// A civilian this hurt runs for it.
constexpr float kFleeingHealth = 10;
constexpr float kSprintSpeed = 3;
constexpr float kWalkSpeed = 1;
constexpr double kSprintSeconds = 5;
constexpr double kBodyGoneAfter = 2;

}  // namespace

UW_DESCRIBE(EnemyBehaviour, uw::Component) {
    using E = EnemyBehaviour;
    d.field("Distance", &E::Distance)
        .field("isAutoAim", &E::isAutoAim)
        .field("isadd", &E::isadd)
        .field("autoAim", &E::autoAim)
        .field("Bagpos", &E::Bagpos)
        .field("Players", &E::Players)
        .field("target", &E::target)
        .field("isDead", &E::isDead)
        .field("isOnce", &E::isOnce)
        .field("health", &E::health)
        .field("Objective", &E::Objective)
        .field("healthBar", &E::healthBar)
        .field("isrun", &E::isrun)
        .op("Hurt", &E::Hurt)
        .seq("Shoot", &E::Shoot)
        .seq("RunTime", &E::RunTime);
}

uw::AnimationPlayer& EnemyBehaviour::body() const {
    return uw::Ref<uw::AnimationPlayer>(game_object().get_component_in_children<uw::AnimationPlayer>())
        .deref();
}

void EnemyBehaviour::on_start() {
    target = combat::chosen_player(Players, *this);
    autoAim = game_object().scene().find_first<AutoAimScript>();
    if (civilian()) {
        health = game_object().get_component_in_children<uw::CharacterHealth>();
        // Its flight reads the health every frame; say so once instead.
        if (!health) missing("a civilian without a health below it");
    }
    if (auto* player = game_object().get_component_in_children<uw::AnimationPlayer>()) player->play("idle");
}

// The hit clip fades in at once and Shoot brings the shooting clip back 0.2 s later, so a gunman
// seems to flinch and go on firing.
void EnemyBehaviour::Hurt() {
    if (civilian()) return;
    uw::debug_log("hurting");
    body().cross_fade("hit");
    start_sequence(Shoot(), "Shoot");
}

uw::Sequence EnemyBehaviour::Shoot() {
    co_await uw::wait_seconds(0.2);
    // Death may come within the 0.2 s; without this test the shooting clip would replace the death
    // clip.
    if (!isDead) body().play("ShootForward");
}

void EnemyBehaviour::on_frame() {
    const GameManager& game = GameManager::Instance();
    if (game.isAutoHeadShoot && !game.isAutoAim) isadd = false;
    // The limit itself counts: a health of 10 starts the flight, 10.5 does not. isrun is never
    // cleared here, so the run starts once, even if the health stays low for many frames.
    if (civilian() && health && health->health() <= kFleeingHealth && !isrun) {
        isrun = true;
        combat::part<uw::Animator>(game_object()).play("run");
        combat::part<uw::NavAgent>(game_object()).speed = kSprintSpeed;
        start_sequence(RunTime(), "RunTime");
    }
    if (isDead) {
        // HandleDeath clears isOnce, so from the next frame on a dead character only returns here
        // and is never put back on the auto-aim list.
        if (isOnce) HandleDeath();
        return;
    }
    TakePartInAutoAim();
}

uw::Sequence EnemyBehaviour::RunTime() {
    co_await uw::wait_seconds(kSprintSeconds);
    // A civilian that dies 4 s into the sprint lies there until about 6 s, while this resumes at 5
    // s; without the test the walk clip would replace its fall.
    if (isDead) co_return;
    combat::part<uw::Animator>(game_object()).play("walk");
    combat::part<uw::NavAgent>(game_object()).speed = kWalkSpeed;
}

void EnemyBehaviour::TakePartInAutoAim() {
    if (!isAutoAim || !GameManager::Instance().isAutoAim) return;
    // Without the HUD's aid or a player (said at start) there is nothing to aim at.
    AutoAimScript* aim = autoAim.get();
    const uw::GameObject* player = target.get();
    if (!aim || !player) return;
    const uw::Vec3 here = transform().position();
    // Measured before the sight test because AutoAimVisible takes the distance as well as the
    // position.
    Distance = uw::distance(player->transform().position(), here);
    if (AutoAimVisible(here, Distance)) {
        // Already listed: pushing again would leave a second entry for the same character.
        if (isadd) return;
        isadd = true;
        aim->EnemiesList.push_back(this);
        aim->Checkmindistance();
    } else if (isadd) {
        isadd = false;
        std::erase(aim->EnemiesList, uw::Ref<EnemyBehaviour>(this));
        aim->Checkmindistance();
    }
}

void EnemyBehaviour::missing(const std::string& what) const {
    uw::log_error(uw::Engine::describe(this) + ": " + what);
}

// A missing item is logged with the caller's text and the death carries on.
void EnemyBehaviour::reveal(const uw::Ref<uw::GameObject>& item, const std::string& otherwise) const {
    if (uw::GameObject* o = item.get())
        o->set_active(true);
    else
        missing(otherwise);
}

// Each step of a death goes ahead without the parts a faulty scene left
// out: a death that is not counted would leave the mission unwinnable.
void EnemyBehaviour::HandleDeath() {
    // Cleared before anything else, so the death is not handled again in the next frame; a second
    // pass would take another one off Objectives.
    isOnce = false;
    if (auto* item = game_object().get_component<uw::MapItem>()) item->hide();
    if (GameManager::Instance().isAutoAim)
        if (AutoAimScript* aim = autoAim.get()) {
            // Erased whatever isadd says, since erasing an absent entry changes nothing.
            std::erase(aim->EnemiesList, uw::Ref<EnemyBehaviour>(this));
            aim->Checkmindistance();
        }
    if (civilian())
        CivilianDies();
    else
        GunmanDies();
}

void EnemyBehaviour::CivilianDies() {
    uw::Engine& engine = uw::engine();
    // The upper bound is exclusive, so the draw is 0 or 1 and picks one of the two falls.
    const char* fall = engine.random().range(0, 2) == 0 ? "Die2" : "Die";
    if (auto* animator = game_object().get_component<uw::Animator>()) animator->play(fall);
    if (auto* sound = game_object().get_component<uw::AudioSource>()) sound->play();
    if (auto* agent = game_object().get_component<uw::NavAgent>()) agent->stop();
    // The delay leaves the fall and the sound 2 s to play before the object goes.
    engine.destroy(game_object(), kBodyGoneAfter);
}

void EnemyBehaviour::GunmanDies() {
    // Whatever the gunman is in the middle of (a hit reaction, a look
    // around) plays on; only its behaviour and its gun stop.
    if (auto* gunman = game_object().get_component<TerrorBehaviour1>()) gunman->set_enabled(false);
    if (auto* turret = game_object().get_component_in_children<uw::SimpleTurret>())
        turret->set_enabled(false);
    if (auto* sight = game_object().get_component_in_children<uw::SphereCollider>())
        sight->set_enabled(false);

    GameManager& game = GameManager::Instance();
    uw::debug_log("levle: " + std::to_string(game.CurrentLevel) + "  " + std::to_string(game.Objectives));
    LevelManager* manager = LevelManager::Instance.get();
    if (!manager) missing("no mission manager to count the death with");
    const mission_rules::Rules& rules = mission_rules::of(game.CurrentLevel);
    // At the bank the last gunman but one opens the way to the cash machine.
    if (rules.cash_machine_at_two_left && game.Objectives == 2 && manager)
        reveal(manager->ATMTrigger, "the mission manager has no ATMTrigger");
    if (auto* player = game_object().get_component_in_children<uw::AnimationPlayer>())
        player->play("DieBackShootStanding");
    game.Objectives -= 1;
    if (manager) manager->LevelCheck();

    if (healthBar) healthBar->game_object().set_active(false);
    if (auto* sound = game_object().get_component<uw::AudioSource>()) sound->play();
    if (Objective && rules.bag_on_last_objective && game.Objectives == 1)
        reveal(Bagpos, "no Bagpos to reveal");
    if (auto* capsule = game_object().get_component<uw::CapsuleCollider>()) uw::engine().destroy(*capsule);
}

#include "combat/TerrorBehaviour1.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "combat/CombatKit.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "profile/GameManager.h"

namespace {

constexpr float kRunSpeed = 2;  // units a second, whatever `moveSpeed` says
constexpr float kArrived = 2.0f;

// An empty clip matches no group, so callers need not test for one first.
bool one_of(const std::optional<std::string>& clip, std::initializer_list<std::string_view> names) {
    return clip && std::find(names.begin(), names.end(), *clip) != names.end();
}

uw::Random& dice() { return uw::engine().random(); }

}  // namespace

// AttackPlayer is started and stopped by its name alone, so the name registered for it has to
// match the strings used in those calls.
UW_DESCRIBE(TerrorBehaviour1, uw::Component) {
    using T = TerrorBehaviour1;
    d.field("isFirstTime", &T::isFirstTime)
        .field("enemyLevel", &T::enemyLevel)
        .field("currentState", &T::currentState)
        .field("currentPathType", &T::currentPathType)
        .field("currentPathNo", &T::currentPathNo)
        .field("currentcommandno", &T::currentcommandno)
        .field("waypoints", &T::waypoints)
        .field("waypointId", &T::waypointId)
        .field("moveFlag", &T::moveFlag)
        .field("attackwaypoints1", &T::attackwaypoints1)
        .field("attackwaypoints2", &T::attackwaypoints2)
        .field("attackwaypoints3", &T::attackwaypoints3)
        .field("moveSpeed", &T::moveSpeed)
        .field("tmpMoveSpeed", &T::tmpMoveSpeed)
        .field("pauseT", &T::pauseT)
        .field("pauseFlag", &T::pauseFlag)
        .field("setPauseTime", &T::setPauseTime)
        .field("rotInterpolation", &T::rotInterpolation)
        .field("shotRange", &T::shotRange)
        .field("shotDelay", &T::shotDelay)
        .field("targets", &T::targets)
        .field("target", &T::target)
        .field("shotFlag", &T::shotFlag)
        .field("shotFirstTime", &T::shotFirstTime)
        .field("idleFirstTime", &T::idleFirstTime)
        .field("myTransform", &T::myTransform)
        .field("blood", &T::blood)
        .field("isfire", &T::isfire)
        .field("shootcount", &T::shootcount)
        .field("animName", &T::animName)
        .field("moveSpd", &T::moveSpd)
        .op("doCommand", &T::doCommand)
        .op("SetWaypoints", &T::SetWaypoints)
        .op("IdleAction", &T::IdleAction)
        .op("SetPauseAnimation", &T::SetPauseAnimation)
        .op("HittedAction", &T::HittedAction)
        .op("DeadAction", &T::DeadAction)
        .op("getcurPathtype", &T::getcurPathtype)
        .op("getCurpathNO", &T::getCurpathNO)
        .op("getCurcommandNO", &T::getCurcommandNO)
        .seq("AttackPlayer", &T::AttackPlayer)
        .seq("ShotAnimChange", &T::ShotAnimChange)
        .seq("IdleAnimChange", &T::IdleAnimChange)
        .seq("ShotAction", &T::ShotAction)
        .seq("CheckingAction", &T::CheckingAction)
        .seq("LookingAround", &T::LookingAround)
        .seq("HittedAction1", &T::HittedAction1)
        .seq("DeathAction", &T::DeathAction)
        .seq("showBlood", &T::showBlood);
}

// ---------------------------------------------------------------- clip groups

bool TerrorBehaviour1::Seated(const std::optional<std::string>& clip) {
    return one_of(
        clip, {"SitdownLookAround", "Fishing", "IdleFishing", "IdleSitdownOnce", "Standup", "StandupSlowly"});
}

bool TerrorBehaviour1::Moving(const std::optional<std::string>& clip) {
    return one_of(clip, {"Run", "Run2", "InjuryRun", "Walking", "Walking2"});
}

// Not the same list as ShootingAtHit: this one has HittedShootPos, the reaction a shooting gunman
// may be given, so dying during that reaction still leads to the shooting fall.
bool TerrorBehaviour1::ShootingAtDeath(const std::optional<std::string>& clip) {
    return one_of(clip, {"ShootStand", "HittedShootPos", "ShootForward"});
}

bool TerrorBehaviour1::ShootingAtHit(const std::optional<std::string>& clip) {
    return one_of(clip, {"ShootStand", "ShootPos", "ShootForward"});
}

uw::AnimationPlayer& TerrorBehaviour1::body() const {
    return uw::Ref<uw::AnimationPlayer>(game_object().get_component_in_children<uw::AnimationPlayer>())
        .deref();
}

void TerrorBehaviour1::RecordCurrentClip() {
    // A clip counts only with a weight above 0.6. Halfway through a cross-fade, at 0.5 and 0.5,
    // neither does, and animName keeps its earlier value. If several qualify, the last one stays.
    for (const uw::AnimationState& s : body().states())
        if (s.enabled && s.weight > 0.6f) animName = s.name;
}

// ---------------------------------------------------------------- start and frame

void TerrorBehaviour1::on_create() {
    currentState = Idlle;
    target = combat::chosen_player(targets, *this);
    myTransform = game_object();
    isFirstTime = true;
    shotFirstTime = false;
}

void TerrorBehaviour1::on_frame() {
    // isFirstTime holds until the game has started and is then cleared, so the opening move is
    // made once. Levels 0 and 1 attack from where they stand; level 2 and up runs to an attack
    // position first.
    if (GameManager::Instance().isGameStart && isFirstTime) {
        if (enemyLevel < 2)
            start_sequence("AttackPlayer");
        else
            doCommand(0);
        isFirstTime = false;
    }
    // A pause of 3 s set at time 10 ends in the first frame after 13. It undoes what
    // SetPauseAnimation did: the animation runs again and the saved speed returns.
    if (pauseFlag && static_cast<float>(uw::engine().time()) - setPauseTime > pauseT) {
        pauseFlag = false;
        body().set_enabled(true);
        moveSpeed = tmpMoveSpeed;
    }
    if (moveFlag) RunToWaypoint();
}

void TerrorBehaviour1::RunToWaypoint() {
    // The sign is tested before the cast, since a negative number would turn into a huge index. An
    // empty waypoint list fails the second test and is reported like a missing point.
    const bool known = waypointId >= 0 && static_cast<size_t>(waypointId) < waypoints.size();
    const uw::GameObject* point = known ? waypoints[static_cast<size_t>(waypointId)].get() : nullptr;
    if (!point) {
        // A set without that point is a fault of the scene: stand rather
        // than run toward nothing every frame.
        uw::log_error(uw::Engine::describe(this) + ": no waypoint " + std::to_string(waypointId) +
                      " to run to");
        moveFlag = false;
        return;
    }
    body().cross_fade("Run2");
    // The step below goes by kRunSpeed; this value is what HittedAction1 saves in moveSpd to tell
    // that the gunman was on the move.
    moveSpeed = 3;
    uw::Transform& me = transform();
    const uw::Vec3 goal = point->transform().position();
    // Turned first, because the step that follows goes forward, and forward has to mean toward the
    // goal.
    me.look_at(goal);
    me.translate(uw::Vec3::forward() * (kRunSpeed * uw::engine().delta_time()));
    // Arrival means within 2 units, not on the point itself. Clearing shotFirstTime makes the
    // attack loop start the shooting clip again if the player is in range, and clearing moveFlag
    // ends the run.
    if (uw::distance(goal, me.position()) < kArrived) {
        shotFirstTime = false;
        waypointId += 1;
        start_sequence("AttackPlayer");
        moveFlag = false;
    }
}

// ---------------------------------------------------------------- commands

void TerrorBehaviour1::doCommand(int32_t command) {
    // Every command starts from the first waypoint with the playing clip stopped. Command 5 shuts
    // the gunman down, 4 makes it look around, and any other number, such as the 0 used in this
    // class, sends it running.
    waypointId = 0;
    body().stop();
    switch (command) {
        case 5:
            body().set_enabled(false);
            uw::debug_log("2");
            moveFlag = false;
            set_enabled(false);
            break;
        case 4:
            uw::debug_log("1");
            start_sequence(LookingAround(), "LookingAround");
            break;
        default:
            // The draw is 0, 1 or 2, one for each attack route. The route has to be set before
            // moveFlag lets the frame step run along it.
            SetWaypoints(dice().range(0, 3));
            uw::debug_log("3");
            isfire = false;
            body().cross_fade("Run2");
            moveFlag = true;
            moveSpeed = 3;
            break;
    }
}

// The chosen list is copied into waypoints, so later changes to the source list do not reach a run
// under way. A number outside 0 to 2 leaves the current route in place.
void TerrorBehaviour1::SetWaypoints(int32_t pathNo) {
    switch (pathNo) {
        case 0:
            waypoints = attackwaypoints1;
            break;
        case 1:
            waypoints = attackwaypoints2;
            break;
        case 2:
            waypoints = attackwaypoints3;
            break;
        default:
            break;
    }
}

void TerrorBehaviour1::IdleAction(const std::string& IdleactName) {
    body().cross_fade(IdleactName);
    waypointId = 0;
    uw::debug_log(std::to_string(currentPathNo) + ":" + std::to_string(currentPathType));
    // The idle clip plays for 8 s, after which CheckingAction sets moveFlag and the frame step
    // begins running to waypoint 0.
    start_sequence(CheckingAction(), "CheckingAction");
}

uw::Sequence TerrorBehaviour1::CheckingAction() {
    co_await uw::wait_seconds(8);
    moveFlag = true;
    currentPathType += 1;
}

void TerrorBehaviour1::SetPauseAnimation(float pauseTime) {
    pauseFlag = true;
    pauseT = pauseTime;
    setPauseTime = static_cast<float>(uw::engine().time());
    body().set_enabled(false);
    // Saved before the speed is zeroed, so that the frame step has something to restore.
    tmpMoveSpeed = moveSpeed;
    moveSpeed = 0;
}

void TerrorBehaviour1::HittedAction() { start_sequence(HittedAction1(), "HittedAction1"); }

void TerrorBehaviour1::DeadAction() {
    uw::debug_log("death action");
    start_sequence(DeathAction(), "DeathAction");
}

// ---------------------------------------------------------------- engaging

uw::Sequence TerrorBehaviour1::AttackPlayer() {
    shootcount = 0;
    // The target is logged when the loop takes it up, not at every step: a
    // line a frame per gunman buries the rest of the log.
    const uw::GameObject* logged = nullptr;
    while (uw::GameObject* player = target.get()) {
        uw::Transform& me = transform();
        const uw::Vec3 at = me.position();
        const uw::Vec3 there = player->transform().position();
        // Yaw only: it stands upright however high the player is.
        const uw::Vec3 level{there.x - at.x, 0, there.z - at.z};
        if (level.sqr_length() > 1e-8f)
            me.set_rotation(uw::slerp(me.rotation(), uw::Quat::look_rotation(level),
                                      rotInterpolation * uw::engine().delta_time()));
        if (player != logged) {
            uw::debug_log("target: " + combat::transform_text(player));
            logged = player;
        }

        bool relocating = false;
        if (uw::distance(there, at) < shotRange) {
            if (!shotFirstTime) {
                start_sequence(ShotAnimChange(), "ShotAnimChange");
                shotFirstTime = true;
            }
            idleFirstTime = false;
            if (!shotFlag && target) {
                shootcount += 1;
                relocating = Relocates();
                start_sequence(ShotAction(), "ShotAction");
                shotFlag = true;
            }
        } else {
            if (!idleFirstTime) {
                start_sequence(IdleAnimChange(), "IdleAnimChange");
                idleFirstTime = true;
            }
            shotFirstTime = false;
        }
        // Stopped by its own name, the loop still finishes the step it is in.
        if (relocating) co_return;
        co_await uw::next_physics_step();
    }
}

// After enough shot actions in one place a skilled gunman runs for another
// attack position, covering itself with the shot action that follows.
bool TerrorBehaviour1::Relocates() {
    // The limit, 4 or 5, is drawn anew for each burst. The fourth burst never triggers a move, the
    // fifth does if 4 was drawn, and the sixth does in either case.
    const int32_t limit = dice().range(4, 6);
    if (shootcount <= limit || enemyLevel < 2) return false;
    // The loop has to end here because arrival at the new position starts another AttackPlayer;
    // otherwise two would turn and fire the same gunman.
    stop_sequence("AttackPlayer");
    uw::debug_log("shoot");
    body().cross_fade("ShootForward");
    uw::debug_log("Bullets limit reached !");
    doCommand(0);
    return true;
}

uw::Sequence TerrorBehaviour1::ShotAnimChange() {
    uw::debug_log("shoot");
    body().play("ShootForward");
    co_return;
}

uw::Sequence TerrorBehaviour1::IdleAnimChange() {
    body().cross_fade("LookAround2");
    co_return;
}

uw::Sequence TerrorBehaviour1::ShotAction() {
    isfire = true;
    // With a shotDelay of 1 the hold lasts between 1 and 3 s, which keeps the bursts irregular.
    co_await uw::wait_seconds(dice().range(shotDelay, shotDelay + 2));
    // The hold is one burst: the next in-range step of the attack loop
    // starts the next shot action (and counts it toward relocating).
    shotFlag = false;
}

// ---------------------------------------------------------------- other sequences

uw::Sequence TerrorBehaviour1::LookingAround() {
    co_await uw::wait_seconds(0.2);
    moveFlag = false;
    // SitdownLookAround is listed twice, so two of the four draws choose it.
    static constexpr std::array<const char*, 4> kLooks = {"LookAround2", "SitdownLookAround",
                                                          "SitdownLookAround", "IdleSitdownOnce"};
    body().cross_fade(kLooks[static_cast<size_t>(dice().range(0, 4))]);
    co_await uw::wait_seconds(dice().range(2.0f, 3.0f));
}

uw::Sequence TerrorBehaviour1::HittedAction1() {
    // The clip and the speed are both saved before the reaction overwrites them, since they decide
    // how the gunman goes on afterwards.
    RecordCurrentClip();
    moveSpd = moveSpeed;
    std::string hit = "HittedStand";
    if (Seated(animName))
        hit = "HittedSitdown";
    else if (ShootingAtHit(animName))
        hit = dice().range(0, 2) == 0 ? "HittedShootPos" : "HittedStand";
    body().cross_fade(hit);
    moveSpeed = 0;
    // The wait follows the length of HittedShootPos whichever reaction was chosen, less 0.1 s so
    // the next fade begins before that length is up: a clip of 1 s gives 0.9 s.
    co_await uw::wait_seconds(body().clip_length("HittedShootPos") - 0.1);
    // A gunman that was moving goes on with the injured run at speed 2. One that was still returns
    // to its recorded clip, for instance Fishing after HittedSitdown; with nothing recorded, no
    // clip is started.
    if (Moving(animName) || moveSpd != 0) {
        body().cross_fade("InjuryRun");
        moveSpeed = 2;
    } else if (animName) {
        body().cross_fade(*animName);
    }
}

uw::Sequence TerrorBehaviour1::DeathAction() {
    uw::debug_log("death action");
    // Without this the frame step would keep running the dying gunman to its waypoint and fade the
    // run clip back in.
    moveFlag = false;
    for (uw::Collider* c : game_object().get_components_in_children<uw::Collider>(true))
        c->set_enabled(false);
    // Recorded before the half-second wait, so the fall matches what the gunman was doing when
    // death came.
    RecordCurrentClip();
    co_await uw::wait_seconds(0.5);
    // An attack loop or a hit reaction still waiting could otherwise start its own clip over the
    // fall.
    stop_all_sequences();
    // The groups are tried in this order and the first match wins: Walking2 gives
    // SlowmotionDieWalking. A clip in no group, or none recorded, gives the standing fall.
    const char* fall = Seated(animName)            ? "SlowmotionDieSitting"
                       : Moving(animName)          ? "SlowmotionDieWalking"
                       : ShootingAtDeath(animName) ? "SlowmotionDieShooting"
                                                   : "SlowmotionDieStanding";
    body().cross_fade(fall);
    co_await uw::wait_seconds(body().clip_length("SlowmotionDieStanding") - 0.3);
    body().set_enabled(false);
    set_enabled(false);
}

uw::Sequence TerrorBehaviour1::showBlood() {
    blood->set_active(true);
    // The wait is what makes the effect visible; without it the object would be switched on and
    // off within one step.
    co_await uw::wait_seconds(0.5);
    blood->set_active(false);
    uw::debug_log("Show Blood false");
}

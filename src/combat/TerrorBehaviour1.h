#pragma once
// A scripted gunman: when the shooting starts it engages the player where
// it stands, or first runs to an attack position (skill level 2 and up).
// While engaging it turns to face the player and, once the player is within
// its shot range, switches its weapon on; the turret below it fires only
// while the weapon is on (in missions 7, 9 and 10, always).
//
// The scene's bindings may also give it commands, an idle hold, a pause and
// the hit and death reactions, which pick their clip from the one the body
// is playing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Describe.h"

class TerrorBehaviour1 : public uw::Component {
    UW_COMPONENT(TerrorBehaviour1)
public:
    enum State : int32_t { Idlle = 0, Runawayable = 1, Hidable = 2, Agressive = 3 };

    using Points = std::vector<uw::Ref<uw::GameObject>>;

    bool isFirstTime = false;  // the shooting has not been seen yet
    int32_t enemyLevel = 0;    // below 2: engages where it stands; 2 and up: runs to a position first
    State currentState = Idlle;
    int32_t currentPathType = 0;  // raised each time an idle hold ends
    int32_t currentPathNo = 0;
    int32_t currentcommandno = 0;
    Points waypoints;  // the set being run
    int32_t waypointId = 0;
    bool moveFlag = false;  // running to a waypoint
    Points attackwaypoints1;
    Points attackwaypoints2;
    Points attackwaypoints3;
    float moveSpeed = 2;  // what the clips would say; a run covers 2 units a second whatever it holds
    float tmpMoveSpeed = 0;
    float pauseT = 0;  // seconds
    bool pauseFlag = false;
    float setPauseTime = 0;          // game time the pause began
    float rotInterpolation = 10;     // how fast the attack loop turns it
    float shotRange = 100;           // the player is in range below this distance
    float shotDelay = 0.5f;          // seconds; the shortest hold of a shot action
    Points targets;                  // the player character of each set-up
    uw::Ref<uw::GameObject> target;  // the one of the chosen set-up, at start
    bool shotFlag = false;           // a shot action holds
    bool shotFirstTime = false;      // the shooting pose was played since the player came in range
    bool idleFirstTime = false;      // the idle pose was played since the player left range
    uw::Ref<uw::GameObject> myTransform;
    uw::Ref<uw::GameObject> blood;        // the blood flash, inactive at start
    bool isfire = false;                  // the weapon switch the turret reads
    int32_t shootcount = 0;               // shot actions of the running attack loop
    std::optional<std::string> animName;  // the clip the body was last found playing
    float moveSpd = 0;                    // `moveSpeed` as a hit found it

    // 0 (or any other) attack, 4 look around, 5 freeze.
    void doCommand(int32_t command);
    void SetWaypoints(int32_t pathNo);
    void IdleAction(const std::string& IdleactName);
    void SetPauseAnimation(float pauseTime);
    void HittedAction();
    void DeadAction();
    int32_t getcurPathtype() const { return currentPathType; }
    int32_t getCurpathNO() const { return currentPathNo; }
    int32_t getCurcommandNO() const { return currentcommandno; }

    uw::Sequence AttackPlayer();
    uw::Sequence ShotAnimChange();
    uw::Sequence IdleAnimChange();
    uw::Sequence ShotAction();
    uw::Sequence CheckingAction();
    uw::Sequence LookingAround();
    uw::Sequence HittedAction1();
    uw::Sequence DeathAction();
    uw::Sequence showBlood();

    void on_create() override;
    void on_frame() override;

    // The clip groups the reactions choose by.
    static bool Seated(const std::optional<std::string>& clip);
    static bool Moving(const std::optional<std::string>& clip);
    static bool ShootingAtDeath(const std::optional<std::string>& clip);
    static bool ShootingAtHit(const std::optional<std::string>& clip);

private:
    void RunToWaypoint();
    bool Relocates();
    // The clip the body plays now: the last enabled clip weighing over 0.6.
    void RecordCurrentClip();
    // The first clip player on the gunman or below it.
    uw::AnimationPlayer& body() const;
};

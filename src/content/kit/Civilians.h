#pragma once
// The people of the streets.
//
// A civilian walks a navigation agent from one "CivilainPoint" volume to
// another, runs when badly hurt, and falls when a vehicle strikes the
// "Collider" three levels below it:
//
//   Civ                   tagged "Civilian": EnemyBehaviour, Animator ("walk", "run",
//                         "Die", "Die2"), NavAgent, CharacterController, AudioSource,
//                         Papolation, optionally a MapItem
//     Body                CharacterHealth
//       Hips
//         Collider        CapsuleCollider: what vehicles strike
//
// A straight walker goes ahead until something blocks the line between its
// children "start" and "end", then turns; it is scenery, not a civilian:
//
//   Walker                PapulationScript, CharacterController, Animator ("walk")
//     start, end          the probe, ahead of it at chest height
//
// The points need the navigation mesh under them (the city's ground) and a
// volume around the point itself: a civilian turns only once inside one.
// Walking into any point's volume sends a civilian anywhere but where it
// was sent, the point it stands in among the choices: so it must not start
// inside one (the kit says so), and no point may lie on the way between two
// others a civilian walks between, or it ends up standing there for good.
// The ways between the points are the mesh's shortest: to keep to the
// pavements and crossings, put a civilian's points along one pavement, or
// round one block, or straight over a crossing.

#include <string>
#include <vector>

#include "content/kit/Stage.h"

class EnemyBehaviour;
class Papolation;
class PapulationScript;

namespace uw {
class Animator;
class CharacterHealth;
class NavAgent;
}  // namespace uw

namespace kit {

// A target point of the civilians: a trigger volume tagged "CivilainPoint"
// of `size` metres standing on the ground.
uw::GameObject& civilian_point(uw::Scene& s, uw::GameObject* parent, const std::string& name, uw::Vec3 at,
                               uw::Vec3 size = {2, 3, 2});

struct CivilianOptions {
    std::string name = "Civilian";
    Place where{};
    std::vector<uw::GameObject*> points{};  // at least two; it starts outside their volumes
    float speed = 1.2f;                     // metres per second, walking (a sprint is the game's own)
    // Two pistol hits make it run, a third kills it.
    float health = 50;
    bool on_map = false;  // a "civilian" icon on the minimap
};

struct Civilian {
    uw::GameObject* root = nullptr;
    EnemyBehaviour* enemy = nullptr;
    uw::Animator* animator = nullptr;
    uw::NavAgent* agent = nullptr;
    Papolation* walk = nullptr;
    uw::CharacterHealth* health = nullptr;
    uw::GameObject* collider = nullptr;  // "Collider", three levels down
};

Civilian civilian(uw::Scene& s, uw::GameObject* parent, const Stage& stage, const CivilianOptions& options);

struct WalkerOptions {
    std::string name = "Walker";
    Place where{};
    float speed = 1.4f;  // metres per second
};

struct Walker {
    uw::GameObject* root = nullptr;
    PapulationScript* walk = nullptr;
};

Walker straight_walker(uw::Scene& s, uw::GameObject* parent, const WalkerOptions& options);

}  // namespace kit

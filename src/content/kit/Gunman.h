#pragma once
// A gunman of a mission, whole: the behaviour that engages the player once
// the gunfight starts, its bookkeeping of hits and death, the body with
// every clip it plays, the turret under it with its sight, its shot and its
// muzzle flash, the rifle they leave from, the health that deactivates it
// once dead, the head the head-shot aid aims at, and the health bar over
// it that faces the camera.
//
//   Gunman                TerrorBehaviour1, EnemyBehaviour, CharacterController,
//                         CapsuleCollider, AudioSource (death), MapItem, CharacterHealth
//     Turret              SimpleTurret, SphereCollider (its sight, a trigger), AudioSource (shot);
//                         on the sight layer, which meets only the player's (LayerManager)
//     Body                AnimationPlayer
//       Rifle             RifleScript
//         Muzzle
//     head                SphereCollider, EnemyAutoHeadShoot
//     HealthBar           Slider, CamLookAt
//     Blood               (off)
//   GunmanPoint<set>_<n>  the attack positions, beside the gunman under the same parent
//
// The turret comes first below the gunman: its death switches off the first
// sphere collider it finds there, which must be the sight, not the head.
//
// The defaults make a fair opponent for a player with 100 health: it
// fires a shot a second for 4 damage from 25 m, so standing in the open
// against one costs the player about 25 s of life, against three about 8;
// it falls to five pistol hits (20 each) or one head shot.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/kit/Looks.h"
#include "content/kit/Stage.h"

class EnemyAutoHeadShoot;
class EnemyBehaviour;
class TerrorBehaviour1;

namespace uw {
class AnimationPlayer;
class CharacterHealth;
class SimpleTurret;
class Slider;
class SphereCollider;
}  // namespace uw

namespace kit {

struct GunmanOptions {
    std::string name = "Gunman";
    Place where{};
    // Below 2 it engages where it stands; from 2 it first runs to a point of
    // one of its three sets of attack positions, drawn at random.
    int32_t enemyLevel = 0;
    // Attack positions, in the world, on open ground: a run goes straight
    // through whatever stands in the way. An empty set is the place the
    // gunman stands.
    std::array<std::vector<uw::Vec3>, 3> waypoints{};
    float shotRange = 30;  // metres: its weapon comes on once the player is nearer
    float shotDelay = 0.5f;
    float health = 100;
    // The turret.
    float fire_rate = 1;    // shots per second
    float fire_range = 25;  // metres
    float damage = 4;       // per shot
    float sight = 28;       // metres: the radius within which it follows the player
    float shot_speed = 40;  // metres per second
    // Its death may reveal `bag` in missions 2 and 4, when it leaves one
    // objective.
    bool objective = false;
    uw::GameObject* bag = nullptr;
    bool on_map = true;                            // an "enemy" icon on the minimap
    bool auto_aim = true;                          // the aiming aids may pick it and its head
    looks::Figure figure = looks::Figure::Gunman;  // how it looks
    float height = 1.8f;                           // of its figure, metres
};

struct Gunman {
    uw::GameObject* root = nullptr;
    TerrorBehaviour1* brain = nullptr;
    EnemyBehaviour* enemy = nullptr;
    uw::CharacterHealth* health = nullptr;
    uw::AnimationPlayer* body = nullptr;
    uw::SimpleTurret* turret = nullptr;
    uw::SphereCollider* sight = nullptr;
    uw::GameObject* rifle = nullptr;
    uw::GameObject* head = nullptr;
    EnemyAutoHeadShoot* head_aim = nullptr;
    uw::Slider* bar = nullptr;
    uw::GameObject* blood = nullptr;
};

// Builds a gunman under `parent` (a mission's content), aiming at the
// stage's characters.
Gunman gunman(uw::Scene& s, uw::GameObject* parent, const Stage& stage, const GunmanOptions& options = {});

// The clips of a gunman's body, with their lengths in seconds.
struct ClipLength {
    const char* name;
    float seconds;
    bool loops;
};
const std::vector<ClipLength>& gunman_clips();

}  // namespace kit

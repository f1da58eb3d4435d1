// Mission 8, in the Garages: the crew from the market catches the player
// on the district's corner, too many and too well armoured to fight. The
// player calls the motorbike over with the HUD's bike button, gets on and
// rides for the garage lot, where the garage's open mouth is the way out.
// Reaching it wins it: the crew's guns do nothing to a moving bike.
//
//   Level8
//     Ambush               round the start
//       FiringStart        a step up the pavement from the corner: the crew
//                          opens fire as the player moves off (the bike too)
//       Crew1..Crew3       across the street, in the market square
//     Lot
//       FinishPoint        in the mouth of the three-walled garage
//
// Any gunman's death counts an objective, so the crew wears armour no gun
// gets through: the only objective is the garage, and nothing else wins
// the mission.

#include <iterator>
#include <string>

#include "content/SceneKit.h"
#include "content/kit/Gunman.h"
#include "content/kit/Zones.h"
#include "content/missions/Mission.h"
#include "platform/packages/onfoot/CharacterHealth.h"

namespace missions {

namespace {

using uw::Vec3;

// In the mouth of the lot's garage, which is open to the west: ridden
// straight in from the street at x = 80.
constexpr Vec3 kFinish{98, 0, -100};
// Just clear of where the player stands while reading the briefing (the
// game runs meanwhile), and across the way to the bike the spawner brings.
constexpr Vec3 kFiringStartFromStart{0, 0, 5.5f};
constexpr Vec3 kFiringStartSize{8, 3, 8};

}  // namespace

Setup mission_8(Context& c) {
    uw::Scene& s = c.scene;
    const city::Place start = c.district.start();

    uw::GameObject& ambush = kit::object(s, &c.root, "Ambush");
    kit::firing_start(s, &ambush, start.at + kFiringStartFromStart, kFiringStartSize);
    constexpr float kEast = 90;  // toward the corner across the street
    const Vec3 crew[] = {{30, 0, -108}, {31, 0, -100}, {27, 0, -113}};
    for (size_t k = 0; k < std::size(crew); ++k) {
        kit::GunmanOptions o;
        o.name = "Crew" + std::to_string(k + 1);
        o.where = {crew[k], kEast};
        o.enemyLevel = static_cast<int32_t>(k % 2);
        o.auto_aim = false;  // no aid picks a fight the player cannot win
        kit::gunman(s, &ambush, c.stage, o).health->invincible = true;
    }

    uw::GameObject& lot = kit::object(s, &c.root, "Lot");
    kit::finish_point(s, &lot, kFinish);

    Setup out;
    out.spawn = start;
    out.objectives = 1;  // the garage
    out.title = "Mission 8: Ride";
    out.instruction = "The market crew has you cornered. Bring the bike and ride for the garage in the lot.";
    return out;
}

}  // namespace missions

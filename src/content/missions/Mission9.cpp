// Mission 9, in the Compound: the car waits in the garage lot; take it into
// the walled compound and park it. Walking up to the car shows where it
// goes: a parking place inside the compound's walls, through the gate in
// the south wall. Three guards hold the yard and fire at whatever comes
// near, before anyone has started a fight, so on foot the gate is death;
// at the wheel their shots only dent the car. Parking it wins the mission.
//
//   Level9
//     Compound
//       carParked          (off) the parking place, shown once the car is reached
//       Guard1..Guard3     either side of the gate, inside, and at the back
//
// The car itself, "Vehicles/Car2", becomes a story zone of the mission: it
// is the city's, so the zone is added to it here and shows a parking place
// of this mission, which is off with it in every other mission.
//
// The parking completes the mission whatever is left to do: the objectives
// are the guards and the parking, so that shooting the guards down is not
// a way round it.

#include <iterator>
#include <string>

#include "content/SceneKit.h"
#include "content/kit/Gunman.h"
#include "content/kit/Zones.h"
#include "content/missions/Mission.h"
#include "story/CheckTriggers.h"

namespace missions {

namespace {

using uw::Vec3;

// Inside the compound, straight north of the gate (x 17 to 23 in the south
// wall at z = 86): a car turning in off the street at z = 80 rolls into it,
// and one on foot has a long way to it under the guards' guns.
constexpr Vec3 kParking{20, 0, 100};
constexpr Vec3 kParkingSize{6, 3, 6};
// On the lot's pavement by the street at x = 80, the car a few steps away.
constexpr city::Place kStart{{85, 0, -96}, 180};
constexpr Vec3 kGuards[] = {{12, 0, 92}, {28, 0, 92}, {14, 0, 108}};
// Twice a street gunman's: the three of them stop a player on foot in the
// gate within a few seconds, while at the wheel the car takes it all.
constexpr float kGuardDamage = 8;

}  // namespace

Setup mission_9(Context& c) {
    uw::Scene& s = c.scene;
    uw::GameObject& compound = kit::object(s, &c.root, "Compound");

    kit::StoryZoneOptions parked;
    parked.name = "carParked";
    parked.tag = "carParked";
    parked.at = kParking;
    parked.zone = {kParkingSize, "goal", false};
    CheckTriggers& parking = kit::story_zone(s, &compound, c.stage, parked);

    if (uw::GameObject* car = s.find_path("Vehicles/Car2");
        kit::require(car, "mission 9's car", "the car \"Car2\"")) {
        // The car is a "Vehicle" zone of its own: reached, it shows its
        // door and where to park it.
        car->add_component<CheckTriggers>().CarParkingPoint = parking.game_object();
    }

    constexpr float kSouth = 180;  // facing the gate
    for (size_t k = 0; k < std::size(kGuards); ++k) {
        kit::GunmanOptions o;
        o.name = "Guard" + std::to_string(k + 1);
        o.where = {kGuards[k], kSouth};
        o.enemyLevel = static_cast<int32_t>(k % 2);
        o.damage = kGuardDamage;
        kit::gunman(s, &compound, c.stage, o);
    }

    Setup out;
    out.spawn = kStart;
    out.objectives = static_cast<int32_t>(std::size(kGuards)) + 1;  // the parking completes them all
    out.title = "Mission 9: Delivery";
    out.instruction =
        "Take the car from the garage lot into the walled compound and park it. The guards shoot on sight.";
    return out;
}

}  // namespace missions

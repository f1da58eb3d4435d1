// Mission 2, in the Warehouses: a rival crew took our bag to the
// warehouse yard. Two gunmen hold the yard; the one who falls last gives
// away where the bag lies, in a narrow lean-to against the yard's south
// side that only a man on foot gets into.
//
// The yard (x 86..114, z -34..-6) has its three crates for cover and the
// motorbike Bike2 by its north side. The player comes from the district's
// south-west corner along the pavement of the street at z = -40.

#include "content/SceneKit.h"
#include "content/kit/Gunman.h"
#include "content/kit/Looks.h"
#include "content/kit/Zones.h"
#include "content/missions/Mission.h"
#include "platform/physics/BoxCollider.h"

namespace missions {

namespace {

// The lean-to: a passage 1.65 m wide and 7 m deep, open to the north. A
// car is 1.8 m wide, so whoever brings one has to walk the last metres:
// at the wheel the bag would count without ending the mission.
constexpr float kAlleyX = 111.6f;      // its middle line
constexpr float kAlleyNorth = -26.0f;  // its open end
constexpr float kAlleySouth = -33.8f;  // its closed end, against the pavement
constexpr float kAlleyHalf = 0.975f;   // from the middle line to the inside of a wall
constexpr float kWall = 0.3f;          // thickness
constexpr float kWallHeight = 2.5f;

void wall(uw::Scene& s, uw::GameObject& parent, const std::string& name, uw::Vec3 centre, uw::Vec3 size) {
    uw::GameObject& w = kit::object(s, &parent, name, centre);
    w.add_component<uw::BoxCollider>().size = size;
    kit::looks::wall(w, size, {0.48f, 0.44f, 0.38f});  // weathered planks
}

uw::GameObject& lean_to(uw::Scene& s, uw::GameObject& root) {
    uw::GameObject& shed = kit::object(s, &root, "LeanTo");
    const float length = kAlleyNorth - kAlleySouth;
    const float mid_z = (kAlleyNorth + kAlleySouth) / 2;
    const float side = kAlleyHalf + kWall / 2;
    wall(s, shed, "WallWest", {kAlleyX - side, kWallHeight / 2, mid_z}, {kWall, kWallHeight, length});
    wall(s, shed, "WallEast", {kAlleyX + side, kWallHeight / 2, mid_z}, {kWall, kWallHeight, length});
    wall(s, shed, "WallBack", {kAlleyX, kWallHeight / 2, kAlleySouth - kWall / 2},
         {2 * (kAlleyHalf + kWall), kWallHeight, kWall});
    return shed;
}

}  // namespace

Setup mission_2(Context& c) {
    uw::Scene& s = c.scene;
    lean_to(s, c.root);
    // The bag, hidden until the crew is down: reached on foot, it is the
    // last objective.
    uw::GameObject& bag = kit::zone(s, &c.root, "Bag", "FinishPoint", {kAlleyX, 0, kAlleySouth + 1.8f},
                                    {{1.2f, 3, 1.2f}, "goal", false});
    kit::looks::bag(bag);

    // The way in: the yard's gate, then the lean-to's open end.
    waypoint(c, "Yard", {88, 0, -30});
    waypoint(c, "LeanTo", {kAlleyX, 0, -23.5f});

    // Walking into the yard starts the fight.
    kit::firing_start(s, &c.root, {100, 0, -20}, {28, 3, 28});

    // Two of the crew, both skilled: at the first shot they run for cover
    // behind a crate, and after a few bursts they run for another.
    uw::GameObject& crew = kit::object(s, &c.root, "Crew");
    kit::GunmanOptions one;
    one.name = "Gunman1";
    one.where = {{104, 0, -28}, 270};
    one.enemyLevel = 2;
    one.waypoints = {{{{97, 0, -28}}, {{103, 0, -19}}, {{107, 0, -31}}}};
    one.objective = true;
    one.bag = &bag;
    kit::gunman(s, &crew, c.stage, one);

    kit::GunmanOptions two = one;
    two.name = "Gunman2";
    two.where = {{108, 0, -12}, 270};
    two.waypoints = {{{{104, 0, -11}}, {{110, 0, -17}}, {{99, 0, -9}}}};
    kit::gunman(s, &crew, c.stage, two);

    Setup out;
    out.spawn = c.district.start();
    // Two gunmen and the bag.
    out.objectives = 3;
    out.instruction = "Clear the warehouse of gunmen and find the bag.";
    out.title = "The Bag";
    return out;
}

}  // namespace missions

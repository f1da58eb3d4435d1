// Mission 5, in the Bank Quarter: empty the bank's cash machine. Three
// guards watch the street in front of the bank; the cash machine stays
// dark until only one of them is left standing, and once the last is down
// too the player walks up to it, takes the money (its cutscene) and the
// job is done.
//
// The player starts on the district's south-west corner (-35, -35) and
// walks east along the street at z = -40 to the corner of the one at
// x = 0, where the guards stand on its pavements between the corner and
// the middle of the quarter. The cash machine is on the east pavement at
// (5, -20).

#include "content/SceneKit.h"
#include "content/kit/Bindings.h"
#include "content/kit/Civilians.h"
#include "content/kit/Gunman.h"
#include "content/kit/Zones.h"
#include "content/missions/Mission.h"
#include "mission/LevelManager.h"

namespace missions {

namespace {

constexpr uw::Vec3 kCashMachine{5, 0, -20};

}  // namespace

Setup mission_5(Context& c) {
    // The mission manager switches the cash machine on when the last guard
    // but one falls.
    const kit::Atm atm = kit::atm(c.scene, &c.root, c.stage, kCashMachine);
    c.manager.ATMTrigger = atm.zone;

    // The gunfight starts at the corner of the bank's street.
    waypoint(c, "BankCorner", {-5, 0, -35});
    kit::firing_start(c.scene, &c.root, {-3, 0, -35}, {10, 3, 8});

    uw::GameObject& guards = kit::object(c.scene, &c.root, "Guards");
    kit::GunmanOptions watch;
    watch.name = "Guard1";
    watch.where = {{5, 0, -14}, 180};
    const kit::Gunman lookout = kit::gunman(c.scene, &guards, c.stage, watch);
    // The second sits on the steps across the street; once alarmed he keeps
    // his seat a while, then runs down to cover the corner.
    kit::GunmanOptions sitter;
    sitter.name = "Guard2";
    sitter.where = {{-5, 0, -8}, 180};
    sitter.waypoints[0] = {{-5, 0, -24}};
    const kit::Gunman seated = kit::gunman(c.scene, &guards, c.stage, sitter);
    kit::GunmanOptions door;
    door.name = "Guard3";
    door.where = {{5, 0, -2}, 180};
    kit::gunman(c.scene, &guards, c.stage, door);

    // Halfway along the south street the guards hear the player coming:
    // the one by the cash machine looks round, the one on the steps sits
    // on, then runs to the corner.
    kit::BindingZoneOptions alarm;
    alarm.name = "Alarm";
    alarm.at = {-20, 0, -35};
    alarm.size = {4, 3, 8};
    alarm.on_enter = {
        kit::gunman_command(lookout, 4),
        uw::OperationBinding::of(*seated.root, "TerrorBehaviour1", "SetWaypoints", uw::Value(int32_t{0})),
        uw::OperationBinding::of(*seated.root, "TerrorBehaviour1", "IdleAction",
                                 uw::Value(std::string("SitdownLookAround"))),
    };
    kit::binding_zone(c.scene, &c.root, alarm);

    // People on their way along the quarter's west pavement, clear of the
    // bank's street, over the crossing with the street z = 0 and back:
    // the two walk the line in opposite ways and step round each other.
    uw::GameObject& people = kit::object(c.scene, &c.root, "People");
    std::vector<uw::GameObject*> points = {
        &kit::civilian_point(c.scene, &people, "CivilainPointSouth", {-35, 0, -12}),
        &kit::civilian_point(c.scene, &people, "CivilainPointNorth", {-35, 0, 22}),
    };
    for (int n = 0; n < 2; ++n) {
        kit::CivilianOptions o;
        o.name = "Civilian" + std::to_string(n + 1);
        o.where = {{-35, 0, n == 0 ? -6.0f : 16.0f}, n == 0 ? 0.0f : 180.0f};
        o.points = points;
        kit::civilian(c.scene, &people, c.stage, o);
    }

    Setup out;
    out.spawn = c.district.start();
    // The three guards, then the cash machine.
    out.objectives = 4;
    out.instruction = "Take down the bank's guards and empty the cash machine.";
    out.title = "The Bank Quarter";
    return out;
}

}  // namespace missions

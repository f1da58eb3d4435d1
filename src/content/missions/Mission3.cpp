// Mission 3, in the Market: deliver a car to the buyers in the market
// square, then deal with them when they pull their guns.
//
// Any car will do: a car of the road traffic taken over (the drivable
// "Car" takes its place) or the one parked in the square. Driven into the
// drop point in the square's south-east corner it counts, and stops there
// for good; at the wheel that is not the end of the mission. The buyers
// wait in the square's north-west corner, beyond the reach of their guns,
// until the player walks up to them.
//
// The square (x 6..34, z -114..-86) has two stalls for cover and "Car"
// parked at its west side.

#include "content/SceneKit.h"
#include "content/kit/Bindings.h"
#include "content/kit/Gunman.h"
#include "content/kit/Zones.h"
#include "content/missions/Mission.h"
#include "mission/LevelManager.h"
#include "platform/reflect/Binding.h"
#include "platform/ui/Text.h"

namespace missions {

namespace {

constexpr uw::Vec3 kDrop{31, 0, -111};
constexpr const char* kDealWithBuyers =
    "The car is delivered. Now deal with the buyers in the square's north-west corner.";
// Wide enough that a car braking for it rolls in.
constexpr uw::Vec3 kDropSize{6, 3, 6};

// The buyers' guns reach less far than the kit's: the car stops out of
// their sight, and they turn on the player only once it walks up.
kit::GunmanOptions buyer(const std::string& name, kit::Place where, int32_t level) {
    kit::GunmanOptions o;
    o.name = name;
    o.where = where;
    o.enemyLevel = level;
    o.sight = 22;
    o.fire_range = 20;
    return o;
}

}  // namespace

Setup mission_3(Context& c) {
    uw::Scene& s = c.scene;
    uw::GameObject& drop =
        kit::zone(s, &c.root, "FinishPoint", "FinishPoint", kDrop, {kDropSize, "goal", true});

    // The buyers come out once the car is there: whoever shot them first
    // would find the drop no longer ends the mission at the wheel.
    uw::GameObject& buyers = kit::object(s, &c.root, "Buyers", {}, {}, false);
    // Between the drop and the buyers: walking up to them starts the fight.
    waypoint(c, "Buyers", {14, 0, -99});
    kit::firing_start(s, &buyers, {13, 0, -96}, {10, 3, 10});
    kit::gunman(s, &buyers, c.stage, buyer("Buyer1", {{8, 0, -92}, 120}, 1));
    kit::gunman(s, &buyers, c.stage, buyer("Buyer2", {{9, 0, -87}, 150}, 0));

    // The drop counts once: the player who gets out of the car there, or
    // walks on into it, finds it gone. The same volume as the drop's, so
    // the car meets both in the same step and the drop still hears it.
    kit::BindingZoneOptions watch;
    watch.name = "DropWatch";
    watch.at = kDrop;
    watch.size = kDropSize;
    watch.on_enter = {uw::OperationBinding::of(drop, "GameObject", "SetActive", uw::Value(false)),
                      uw::OperationBinding::of(buyers, "GameObject", "SetActive", uw::Value(true))};
    // The instruction bar moves on with the mission: the drive is done.
    if (uw::Text* bar = c.manager.Instruction_txt.get())
        watch.on_enter.push_back(uw::OperationBinding::of(bar->game_object(), "Text", "SetText",
                                                          uw::Value(std::string(kDealWithBuyers))));
    kit::binding_zone(s, &c.root, watch);

    Setup out;
    out.spawn = c.district.start();
    // The car delivered, and the two buyers.
    out.objectives = 3;
    out.instruction = "Drive a car to the drop point in the market square.";
    out.title = "The Delivery";
    return out;
}

}  // namespace missions

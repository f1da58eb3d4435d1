/*
 * Turns the walking player's trigger contacts into game events and gets the player into vehicles.
 * Contacts pass through arrivals_, so zone_entered and zone_left run once per zone and not once
 * per collider. Those two keep `Vehicle` and `tempCar` up to date and show or hide the enter
 * buttons; on_frame then reads the buttons and calls enter_car or enter_bike, which act on
 * whatever `Vehicle` holds at that moment. Boarding sends "Act" to the vehicle, whose own
 * component does the camera and control switching.
 */
#include "vehicles/VehicleEnter.h"

#include <string>

#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/physics/Collider.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameCurrency.h"
#include "profile/GameManager.h"
#include "vehicles/BikeExit.h"
#include "vehicles/VehicleExit.h"
#include "vehicles/driveCar.h"

// `tempCar` is private and goes out as a property with a getter alone, while the other entries are
// plain fields.
UW_DESCRIBE(VehicleEnter, uw::Component) {
    d.field("levels", &VehicleEnter::levels)
        .field("Crosshire", &VehicleEnter::Crosshire)
        .field("CarDoor", &VehicleEnter::CarDoor)
        .field("BikeEnter", &VehicleEnter::BikeEnter)
        .field("Vehicle", &VehicleEnter::Vehicle)
        .field("FireBackgroundSound", &VehicleEnter::FireBackgroundSound)
        .field("WalkBackgroundSound", &VehicleEnter::WalkBackgroundSound)
        .property<uw::Ref<uw::GameObject>>("tempCar", [](VehicleEnter& v) { return v.traffic_car(); })
        .field("btnShop", &VehicleEnter::btnShop)
        .field("myDialogSystem", &VehicleEnter::myDialogSystem)
        .field("currentpart", &VehicleEnter::currentpart)
        .field("nextpart", &VehicleEnter::nextpart)
        .field("TotalBucks", &VehicleEnter::TotalBucks);
}

namespace {

// Stored when "part1" is reached and read back in on_enable, so both places must use the same key
// and value. A stored number other than kFriendDone counts as not done.
const std::string kFriendKey = "isFriendDone";
constexpr int32_t kFriendDone = 100;
constexpr int32_t kStoryReward = 1000;

// Names are compared whole and with case, so an object called "Car3" or "bike" is neither, and
// near_vehicle shows no button for it. A new vehicle name has to be added here.
bool is_bike(const std::string& name) { return name == "Bike" || name == "Bike2" || name == "Bike3"; }
bool is_car(const std::string& name) { return name == "Car" || name == "Car2"; }

uw::SettingsStore& store() { return uw::engine().service<uw::SettingsStore>(); }

// A zone the player has reached leaves the minimap.
void remove_map_item(uw::GameObject& zone) {
    if (uw::MapItem* item = zone.get_component_in_children<uw::MapItem>()) item->destroy_item();
}

// For references that may be left unset, such as the story stages and entries of `levels`; an
// empty one is skipped.
void set_active_if_set(const uw::Ref<uw::GameObject>& o, bool active) {
    if (uw::GameObject* g = o.get()) g->set_active(active);
}

}  // namespace

void VehicleEnter::on_enable() {
    // With nothing stored the default 0 differs from 100, so the scene keeps the stage it was set
    // up with. Once 100 is stored, the later stage is shown each time this component is enabled.
    if (store().get_int(kFriendKey, 0) != kFriendDone) return;
    set_active_if_set(currentpart, false);
    set_active_if_set(nextpart, true);
}

// Both buttons are used with no check, unlike the story stages, so the scene must set them.
void VehicleEnter::on_start() {
    CarDoor->set_active(false);
    BikeEnter->set_active(false);
}

void VehicleEnter::on_frame() {
    // Once the mission is decided, the background music stays off.
    if (GameManager::Instance().GameStatus) {
        WalkBackgroundSound->set_active(false);
        FireBackgroundSound->set_active(false);
    }
    const uw::Input& input = uw::engine().service<uw::Input>();
    // Both buttons are polled whatever stands nearby. The enter functions sort it out: each looks
    // for its own exit component on `Vehicle` and does nothing if there is none, so "Enter" beside
    // a motorbike has no effect.
    if (input.button_released("Enter")) enter_car();
    if (input.button_released("BEnter")) enter_bike();
}

void VehicleEnter::enter_car() {
    uw::GameObject* vehicle = Vehicle.get();
    // The search starts at `Vehicle` and goes up through its parents, so `Vehicle` may be a child
    // of the object that carries VehicleExit. "Act" is sent to the object where the component was
    // found.
    VehicleExit* car = vehicle ? vehicle->get_component_in_parent<VehicleExit>() : nullptr;
    if (!car) return;
    uw::engine().send_message(car->game_object(), "Act", uw::Value(&game_object()));
    ride_away();
    if (uw::GameObject* traffic = tempCar.get()) {
        // The drivable car takes the traffic car's place where it stands,
        // before the screen goes dark, so the player gets into what it
        // walked up to. Once taken over, the traffic car is done with: a
        // later ride in the same car starts where the car was left.
        traffic->set_active(false);
        vehicle->transform().set_position(traffic->transform().position());
        vehicle->transform().set_rotation(traffic->transform().rotation());
        tempCar.reset();
    }
    CarDoor->set_active(false);
    BikeEnter->set_active(false);
    Crosshire->set_enabled(false);
}

void VehicleEnter::enter_bike() {
    uw::GameObject* vehicle = Vehicle.get();
    BikeExit* bike = vehicle ? vehicle->get_component_in_parent<BikeExit>() : nullptr;
    if (!bike) return;
    uw::engine().send_message(bike->game_object(), "Act", uw::Value(&game_object()));
    ride_away();
    BikeEnter->set_active(false);
    CarDoor->set_active(false);
    Crosshire->set_enabled(false);
}

// Whatever looks for the player (zones, gunmen, the minimap) sees the
// vehicle from now on; the vehicle gives the tag back when the player gets
// off.
void VehicleEnter::ride_away() {
    // Reads `Vehicle` without a check: the enter functions call this only after finding an exit
    // component through it.
    Vehicle->set_tag("Player");
    game_object().set_tag("Untagged");
}

void VehicleEnter::on_trigger_enter(uw::Collider& other) {
    uw::GameObject& zone = other.game_object();
    if (arrivals_.arrive(zone)) zone_entered(zone);
}

void VehicleEnter::on_trigger_exit(uw::Collider& other) {
    uw::GameObject& zone = other.game_object();
    if (arrivals_.leave(zone)) zone_left(zone);
}

// Most checks are separate ifs, so one zone can set off several of them, for example by being
// named "part1" and tagged "shop". "Vehicle" and "FinishPoint" are the exception, joined by an
// else.
void VehicleEnter::zone_entered(uw::GameObject& zone) {
    GameManager& game = GameManager::Instance();
    if (zone.compare_tag("shop")) {
        remove_map_item(zone);
        btnShop->set_active(true);
    }
    if (zone.name() == "part1") {
        remove_map_item(zone);
        myDialogSystem->set_active(true);
        set_active_if_set(currentpart, false);
        set_active_if_set(nextpart, true);
        GameCurrency::Instance().set_Currency(kStoryReward);
        TotalBucks->text = "$ " + std::to_string(GameCurrency::Instance().Currency());
        // Flushed straight away so that on_enable finds the finished stage in a later run as well.
        store().set_int(kFriendKey, kFriendDone);
        store().flush();
    }
    if (zone.compare_tag("points")) {
        remove_map_item(zone);
        uw::debug_log("Trigger working incrementssssssss");
        // Stage 0 is the mission's start: the first pickup shows stage 1.
        const int32_t stage = ++LevelManager::gameGrades;
        // With three entries in `levels`, stages 1 and 2 show entries 1 and 2; stage 3 is out of
        // range and shows nothing, though the dialog still opens.
        if (stage >= 0 && static_cast<size_t>(stage) < levels.size()) set_active_if_set(levels[stage], true);
        myDialogSystem->set_active(true);
        // The tag checks below still read `zone`, so this must not become a call that destroys the
        // object at once.
        uw::engine().destroy(zone);
    }
    if (zone.compare_tag("ITSTrafic")) {
        tempCar = zone.parent();
        driveCar* link = zone.get_component_in_parent<driveCar>();
        // The button leads to the linked drivable car, not to the traffic car itself. Without a
        // link `Vehicle` is emptied, and enter_car then returns early.
        Vehicle = link ? link->Linked_Car : uw::Ref<uw::GameObject>();
        CarDoor->set_active(true);
    }
    if (zone.compare_tag("Vehicle")) {
        near_vehicle(zone);
    } else if (zone.compare_tag("FinishPoint")) {
        remove_map_item(zone);
        handover::reach_finish(game_object());
    }
    if (zone.compare_tag("FiringStart")) {
        remove_map_item(zone);
        game.isGameStart = true;
        WalkBackgroundSound->set_active(false);
        FireBackgroundSound->set_active(true);
    }
}

void VehicleEnter::near_vehicle(uw::GameObject& vehicle) {
    // A vehicle of its own replaces any traffic car met before: only the
    // car linked to that traffic car may take its place.
    tempCar.reset();
    Vehicle = vehicle;
    const std::string& name = vehicle.name();
    if (is_bike(name)) {
        // The name is left in the shared GameManager as soon as the motorbike is reached, before
        // the player decides to get on.
        GameManager::Instance().bikeName = name;
        BikeEnter->set_active(true);
        CarDoor->set_active(false);
    } else if (is_car(name)) {
        CarDoor->set_active(true);
        BikeEnter->set_active(false);
    }
}

void VehicleEnter::zone_left(uw::GameObject& zone) {
    // A vehicle being ridden carries the tag "Player", given by ride_away, so losing contact with
    // it while boarding does not pass this test and `Vehicle` is kept.
    if (zone.compare_tag("Vehicle")) {
        const std::string& name = zone.name();
        if (is_bike(name)) {
            Vehicle.reset();
            BikeEnter->set_active(false);
        }
        if (is_car(name)) {
            Vehicle.reset();
            CarDoor->set_active(false);
        }
    }
    if (zone.compare_tag("shop")) btnShop->set_active(false);
    if (zone.compare_tag("FiringStart")) {
        // If the mission is already decided, on_frame switches this sound off again.
        WalkBackgroundSound->set_active(true);
        FireBackgroundSound->set_active(false);
    }
}

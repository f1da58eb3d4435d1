#pragma once
// The on-foot player's side of the zones it walks into and out of: near a
// car or a motorbike it shows the matching enter button and, when that
// button is released, hands the player over to the vehicle ("Act"); near a
// traffic car it offers the drivable car that takes the traffic car's
// place. It also opens the shop button, pays the "part1" story reward,
// raises the "points" stages, reports the finish point and starts the
// gunfight with its background sound.
//
// Sits on the player character's object, which must hear its zones: a
// character controller or a body of its own.

#include <vector>

#include "platform/core/Describe.h"
#include "platform/physics/ContactListener.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "vehicles/Handover.h"

class VehicleEnter : public uw::Component, public uw::ContactListener {
    UW_COMPONENT(VehicleEnter)
public:
    std::vector<uw::Ref<uw::GameObject>> levels;  // the n-th "points" pickup shows entry n
    uw::Ref<uw::Image> Crosshire;
    uw::Ref<uw::GameObject> CarDoor;    // the enter-car button ("Enter")
    uw::Ref<uw::GameObject> BikeEnter;  // the enter-motorbike button ("BEnter")
    uw::Ref<uw::GameObject> Vehicle;    // what the buttons would enter now; none away from vehicles
    uw::Ref<uw::GameObject> FireBackgroundSound;
    uw::Ref<uw::GameObject> WalkBackgroundSound;

private:
    uw::Ref<uw::GameObject> tempCar;  // the traffic car whose place `Vehicle` takes

public:
    uw::Ref<uw::GameObject> btnShop;
    uw::Ref<uw::GameObject> myDialogSystem;  // the story dialog panel
    uw::Ref<uw::GameObject> currentpart;     // the story stage until "part1" is done
    uw::Ref<uw::GameObject> nextpart;        // the story stage after it
    uw::Ref<uw::Text> TotalBucks;            // the coin display

    const uw::Ref<uw::GameObject>& traffic_car() const { return tempCar; }

    void on_enable() override;
    void on_start() override;
    void on_frame() override;
    void on_trigger_enter(uw::Collider& other) override;
    void on_trigger_exit(uw::Collider& other) override;

private:
    void enter_car();
    void enter_bike();
    void zone_entered(uw::GameObject& zone);
    void zone_left(uw::GameObject& zone);
    void near_vehicle(uw::GameObject& vehicle);
    void ride_away();

    handover::Arrivals arrivals_;
};

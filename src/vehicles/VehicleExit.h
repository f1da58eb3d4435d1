#pragma once
// On every drivable car: switches the game between walking and driving.
// Handed the on-foot player by "Act", it covers the screen, swaps the
// cameras, panels, sounds and the minimap's target, parks the player
// inside the car, starts the engine and gives the driver the wheel; the
// exit button does the reverse. A car driven into a finish point reports
// it, and a car that strikes a civilian kills it.
//
// The car carries the car controller, a physics body and a trigger volume
// on its own object (tagged "Vehicle"); `carCamera` its chase camera.

#include <vector>

#include "platform/core/Describe.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/physics/ContactListener.h"
#include "platform/ui/Image.h"
#include "vehicles/Handover.h"

namespace uw {
class CarController;
}

class VehicleExit : public uw::Component, public uw::ContactListener {
    UW_COMPONENT(VehicleExit)
public:
    uw::Ref<uw::Image> Crosshire;
    uw::Ref<uw::GameObject> carCamera;  // camera, listener, chase camera, camera manager (optional)

private:
    uw::Ref<uw::GameObject> player;     // handed over by the last "Act"
    uw::Ref<uw::GameObject> dashboard;  // the scene's car dashboard, if it has one

public:
    uw::Ref<uw::GameObject> cardoor;    // the enter-car button
    uw::Ref<uw::GameObject> bikeenter;  // the enter-motorbike button

private:
    handover::Guard guard;  // opened, waitTime, temp

public:
    uw::Ref<uw::GameObject> PlayerCamera;             // the on-foot camera
    uw::Ref<uw::GameObject> MainCamera;               // the driving camera
    uw::Ref<uw::GameObject> VehcileControls;          // the driving controls
    uw::Ref<uw::GameObject> HumanControls;            // the on-foot controls, with a control group
    uw::Ref<uw::GameObject> Controls;                 // more on-foot controls, off while driving
    uw::Ref<uw::GameObject> Vehicle;                  // what the minimap follows while driving
    std::vector<uw::Ref<uw::GameObject>> characters;  // the player in play per vehicle number, from 1
    uw::Ref<uw::GameObject> TrafficSpawn;             // the traffic spawner, riding the camera in use
    uw::Ref<uw::Minimap> map;
    uw::Ref<uw::GameObject> SpriteObject;  // an objective marker...
    bool Objective = false;                // ...hidden while driving when this is set
    uw::Ref<uw::GameObject> Carsound;
    uw::Ref<uw::GameObject> walksound;

    const uw::Ref<uw::GameObject>& handed_player() const { return player; }
    const uw::Ref<uw::GameObject>& found_dashboard() const { return dashboard; }
    const handover::Guard& guards() const { return guard; }

    uw::Sequence Act(uw::Ref<uw::GameObject> handed);
    void GetIn();
    void GetOut();
    uw::Sequence DisableDashboard();
    uw::Sequence In();
    uw::Sequence Out();

    void on_start() override;
    void on_frame() override;
    void on_collision_enter(const uw::Collision& contact) override;
    void on_trigger_enter(uw::Collider& other) override;
    void on_trigger_exit(uw::Collider& other) override;

private:
    uw::CarController& controller() const;
    uw::GameObject* player_in_play() const;

    // Who was seated, and the object it belonged to before.
    uw::Ref<uw::GameObject> seated_;
    uw::Ref<uw::GameObject> seated_from_;
    handover::Arrivals arrivals_;
};

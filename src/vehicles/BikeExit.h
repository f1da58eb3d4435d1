#pragma once
// On every rideable motorbike ("Bike", "Bike2", "Bike3"): switches the game
// between walking and riding, the way VehicleExit does for cars. Handed the
// on-foot player by "Act", it covers the screen, puts the rider figure on
// the bike, swaps the cameras, panels, sounds and the minimap's target,
// parks the player on the bike and hands it the bars; the exit button does
// the reverse. A bike ridden into a finish point reports it, and a bike
// that strikes a civilian kills it.
//
// The bike carries the motorbike controller, a physics body and a trigger
// volume on its own object (tagged "Vehicle"); its rider figures are below
// it, and `BikeCamera` should be authored inactive, so that it chooses what
// it follows each time a ride begins.

#include <vector>

#include "platform/core/Describe.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/physics/ContactListener.h"
#include "platform/ui/Image.h"
#include "vehicles/Handover.h"

namespace uw {
class MotorbikeController;
}

class BikeExit : public uw::Component, public uw::ContactListener {
    UW_COMPONENT(BikeExit)
public:
    uw::Ref<uw::Image> Crosshire;
    uw::Ref<uw::GameObject> BikeRider;   // the rider figure of the player in play, chosen when loaded
    uw::Ref<uw::GameObject> BikeCamera;  // the motorbike camera, with an audio listener

private:
    uw::Ref<uw::GameObject> player;  // handed over by the last "Act"

public:
    uw::Ref<uw::GameObject> cardoor;    // the enter-car button
    uw::Ref<uw::GameObject> bikeenter;  // the enter-motorbike button

private:
    handover::Guard guard;  // opened, waitTime, temp

public:
    uw::Ref<uw::GameObject> PlayerCamera;                 // the on-foot camera
    uw::Ref<uw::GameObject> VehcileControls;              // the riding controls
    uw::Ref<uw::GameObject> HumanControls;                // the on-foot controls, with a control group
    uw::Ref<uw::GameObject> Vehicle;                      // what the minimap follows while riding
    std::vector<uw::Ref<uw::GameObject>> characters;      // the player in play per vehicle number, from 1
    std::vector<uw::Ref<uw::GameObject>> BikeCharacters;  // the rider figure per vehicle number, from 1
    uw::Ref<uw::GameObject> TrafficSpawn;                 // the traffic spawner, riding the camera in use
    uw::Ref<uw::Minimap> map;
    uw::Ref<uw::GameObject> Carsound;  // the engine's sound
    uw::Ref<uw::GameObject> walksound;
    uw::Ref<uw::GameObject> SpriteObject;  // an objective marker hidden while riding; may be none

    const uw::Ref<uw::GameObject>& handed_player() const { return player; }
    const handover::Guard& guards() const { return guard; }

    uw::Sequence Act(uw::Ref<uw::GameObject> handed);
    void GetIn();
    void GetOut();
    uw::Sequence In();
    uw::Sequence Out();

    void on_create() override;
    void on_start() override;
    void on_frame() override;
    void on_collision_enter(const uw::Collision& contact) override;
    void on_trigger_enter(uw::Collider& other) override;
    void on_trigger_exit(uw::Collider& other) override;

private:
    uw::MotorbikeController& controller() const;
    uw::GameObject* player_in_play() const;

    // Who was seated, and the object it belonged to before.
    uw::Ref<uw::GameObject> seated_;
    uw::Ref<uw::GameObject> seated_from_;
    handover::Arrivals arrivals_;
};

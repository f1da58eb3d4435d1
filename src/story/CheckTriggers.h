#pragma once
// A story zone of a mission. What it does is chosen by its own tag:
//
//   "Boss"       opens story 1          "gangsters"  opens story 2
//   "drop"       completes the mission  "carParked"  completes the mission
//   "atm"        plays the ATM cutscene, then completes the mission
//   "Vehicle"    the zone is a car: shows its enter button and the parking point
//
// Only colliders tagged "Player" count, and the car the player drives
// carries that tag, so a driven car completes a drop too.
//
// Whenever any story ends, every live zone advances its part of the story
// at once: the drugs bag moves to the player, the drop point shows, or (in
// mission 4) the gangsters' cutscene plays and the gangsters come out.

#include "platform/core/Describe.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactListener.h"

class CheckTriggers : public uw::Component, public uw::ContactListener {
    UW_COMPONENT(CheckTriggers)
public:
    // Each may be none; what needs a missing one is skipped.
    uw::Ref<uw::GameObject> DrugsBagPlayer;  // the bag on the player, shown once it is taken
    uw::Ref<uw::GameObject> DrugsBag;        // the bag on the ground, hidden once it is taken
    uw::Ref<uw::GameObject> Dilaogsystem;    // the dialog panel (myDialogSystem)
    uw::Ref<uw::GameObject> dropPos;         // the drop point, shown after a story
    uw::Ref<uw::GameObject> ATMCutScene;
    uw::Ref<uw::GameObject> GangstersCutscene;
    uw::Ref<uw::GameObject> Gangsters;        // come out after their cutscene
    uw::Ref<uw::GameObject> CarParkingPoint;  // shown when the zone's car is reached

    void ActiveObject();
    void EndCutscene();
    void CutsceneEnded();

    void on_enable() override;
    void on_disable() override;
    void on_trigger_enter(uw::Collider& other) override;

private:
    void open_story(int32_t story);
    void complete_mission();
    void hide_map_item();
    void stop_effects();
    void show_car_door();
};

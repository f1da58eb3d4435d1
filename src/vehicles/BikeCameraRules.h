#pragma once
// The game's choice of what the motorbike camera follows, each time it
// comes on: the bike the player stands at, by the game state's `bikeName`.
// "Bike2" and "Bike3" put the camera's second or third target in its
// first place (the one it follows); "Bike" puts back the first target the
// scene gave it, so a ride on "Bike" follows "Bike" even after another
// bike took its place; any other name leaves the camera as it is.

#include <vector>

#include "platform/core/Object.h"
#include "platform/packages/motorbike/MotorbikeRules.h"

namespace uw {
class Engine;
class GameObject;
}  // namespace uw

class BikeCameraRules : public uw::MotorbikeRules {
public:
    void choose_camera_target(uw::MotorbikeCamera& camera) override;

private:
    struct Authored {
        uw::Ref<uw::MotorbikeCamera> camera;
        uw::Ref<uw::GameObject> first_target;
    };
    // The first target as the scene set it, noted before any ride changed it.
    uw::Ref<uw::GameObject> authored_first(uw::MotorbikeCamera& camera);
    std::vector<Authored> authored_;
};

// Puts the vehicles' rules into the engine's rulebooks.
void install_vehicle_rules(uw::Engine& engine);

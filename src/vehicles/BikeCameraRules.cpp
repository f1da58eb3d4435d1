/*
 * Sets a motorbike camera's first target from the chosen bike's name, keeping a note per camera of
 * the original target because the choice overwrites it.
 */
#include "vehicles/BikeCameraRules.h"

#include <algorithm>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/packages/motorbike/MotorbikeCamera.h"
#include "profile/GameManager.h"

uw::Ref<uw::GameObject> BikeCameraRules::authored_first(uw::MotorbikeCamera& camera) {
    // Cameras of scenes gone since are forgotten.
    std::erase_if(authored_, [](const Authored& a) { return !a.camera; });
    for (const Authored& a : authored_)
        if (a.camera == &camera) return a.first_target;
    // Only a camera's first call takes the note; later calls return it unchanged from the loop
    // above.
    authored_.push_back({uw::Ref<uw::MotorbikeCamera>(camera), camera.first_target});
    return camera.first_target;
}

void BikeCameraRules::choose_camera_target(uw::MotorbikeCamera& camera) {
    // Must run before the name is looked at: if it ran only for "Bike", a ride on "Bike2" first
    // would get the second target noted as the original.
    const uw::Ref<uw::GameObject> first = authored_first(camera);
    const std::string& name = GameManager::Instance().bikeName;
    if (name == "Bike") {
        uw::debug_log("baike name...........");
        camera.first_target = first;
    } else if (name == "Bike2") {
        camera.first_target = camera.second_target;
    } else if (name == "Bike3") {
        camera.first_target = camera.third_target;
    }
}

void install_vehicle_rules(uw::Engine& engine) {
    engine.service<uw::MotorbikeRulebook>().add(std::make_unique<BikeCameraRules>());
}

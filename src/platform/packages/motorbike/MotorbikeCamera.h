#pragma once
// The camera of a ridden motorbike (ChaseCamera). It has three follow
// targets authored in the scene and follows the first: behind and above it
// in its heading, swinging round behind it smoothly. Each time the camera
// is enabled the game's rules choose the target (see MotorbikeRules), then
// the camera cuts to its place behind it.

#include "platform/drive/ChaseCamera.h"

namespace uw {

class MotorbikeCamera : public ChaseCamera {
    UW_COMPONENT(MotorbikeCamera)
public:
    MotorbikeCamera();

    Ref<GameObject> first_target;  // the one followed
    Ref<GameObject> second_target;
    Ref<GameObject> third_target;

    void on_enable() override;

protected:
    GameObject* followed() const override { return first_target.get(); }
};

}  // namespace uw

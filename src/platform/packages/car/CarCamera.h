#pragma once
// The chase camera of a car (ChaseCamera): behind and above the followed
// car, swinging round behind it through a bend. A camera configuration on
// the followed car, while enabled, scales how far back and how high it
// sits for that car; the configuration coming or going is a cut.

#include "platform/drive/ChaseCamera.h"

namespace uw {

class CarCameraConfig;

class CarCamera : public ChaseCamera {
    UW_COMPONENT(CarCamera)
public:
    Ref<GameObject> car;  // the followed car

protected:
    GameObject* followed() const override { return car.get(); }
    Vec3 placement() const override;
    bool changed() override;

private:
    CarCameraConfig* config() const;
    Ref<CarCameraConfig> configured_;  // the configuration it sat by last frame
};

}  // namespace uw

#pragma once
// A rideable motorbike on a physics body: quicker off the mark, faster and
// lighter on its feet than a car, steering sharper at low speed, with the
// handling every vehicle has (DriveController), and leaning into its turns
// as far as the turn's pull asks (the lean is shown by a pivot object of
// the bike's model; the body itself stays upright, so the collider never
// digs into the road).
//
// The controller is the rider: it starts disabled and takes the riding
// controls only while enabled, and a disabled motorbike stands still where
// it is. A kinematic body (a bike frozen by the game) is left alone.

#include "platform/drive/DriveController.h"

namespace uw {

class MotorbikeController : public DriveController {
    UW_COMPONENT(MotorbikeController)
public:
    MotorbikeController();

    float max_lean_angle = 40;   // degrees
    float lean_rate = 6;         // per second the lean closes on what the turn asks
    Ref<GameObject> lean_pivot;  // the part of the model that leans; none: nothing shown

    // Degrees, positive leaning right: what a look of the bike shows.
    float lean_angle() const { return lean_; }

    void on_disable() override;

protected:
    void driven(float dt) override;

private:
    void show_lean();

    float lean_ = 0;
};

}  // namespace uw

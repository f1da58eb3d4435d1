#pragma once
// Brings the car or the motorbike (objects already in the scene) to the side
// of this component's object on request: a little ahead and above, facing
// the same way, on the right when there is room there, else on the left,
// and nowhere when both sides are blocked. The requests are bound to
// on-screen buttons.

#include "platform/core/Describe.h"
#include "platform/physics/Physics.h"

class CarAndBikeSpawn : public uw::Component {
    UW_COMPONENT(CarAndBikeSpawn)
public:
    uw::Ref<uw::GameObject> Car;
    uw::Ref<uw::GameObject> Bike;
    float CarDistance = 0;   // metres to the side, for the car
    float BikeDistance = 0;  // metres to the side, for the motorbike
    float Height = 0;        // metres above this object where the room is tested

    void CarSpawn();
    void BikeSpawn();

    const uw::RaycastHit& right_hit() const { return HitRight; }
    const uw::RaycastHit& left_hit() const { return HitLeft; }

    void on_physics_step() override;

private:
    void Spawn(float dis, float height, uw::GameObject& Vehical);

    uw::RaycastHit HitRight;
    uw::RaycastHit HitLeft;
};

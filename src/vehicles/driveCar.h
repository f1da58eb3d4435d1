#pragma once
// On a traffic car: names the drivable car that takes the traffic car's
// place when the player gets in. The drivable car (or an object below it)
// carries the tag `mycartag`; the link is made when this component is
// created, so that car must be active then.

#include <string>

#include "platform/core/Describe.h"

class driveCar : public uw::Component {
    UW_COMPONENT(driveCar)
public:
    std::string mycartag;
    uw::Ref<uw::GameObject> Linked_Car;  // the object of the drivable car's VehicleExit

    void on_create() override;
};

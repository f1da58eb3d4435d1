#pragma once
// The dashboard panel of the car being driven: its speed and its gear as
// texts, every frame. A scene holds one; the game shows it while a car is
// driven. Without a car set it reads the first car a player controls.

#include "platform/core/Describe.h"

namespace uw {

class CarController;
class Scene;
class Text;

class CarDashboard : public Component {
    UW_COMPONENT(CarDashboard)
public:
    Ref<Text> speed_text;
    Ref<Text> gear_text;
    Ref<CarController> car;     // none: the first car under player control
    float speed_factor = 3.6f;  // text units per metre per second (3.6: km/h)

    // The scene's dashboard, active or not; none without one.
    static CarDashboard* find(const Scene& scene);
    // The car it reads now.
    CarController* shown_car();

    void on_frame() override;

private:
    Ref<CarController> driven_;
};

}  // namespace uw

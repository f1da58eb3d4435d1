/*
 * Each frame the car to read is settled first: one set in the scene, else the one remembered from
 * before, else the result of a search. Its speed and gear then go into whichever of the two texts
 * are set. The remembered car is checked again on each call, so leaving it or deactivating it
 * leads to a new search.
 */
#include "platform/packages/car/CarDashboard.h"

#include <cmath>
#include <string>

#include "platform/core/Scene.h"
#include "platform/packages/car/CarController.h"
#include "platform/ui/Text.h"

namespace uw {

UW_DESCRIBE(CarDashboard, Component) {
    d.field("speed_text", &CarDashboard::speed_text)
        .field("gear_text", &CarDashboard::gear_text)
        .field("car", &CarDashboard::car)
        .field("speed_factor", &CarDashboard::speed_factor);
}

CarDashboard* CarDashboard::find(const Scene& scene) { return scene.find_first<CarDashboard>(true); }

CarController* CarDashboard::shown_car() {
    if (car) return car.get();
    // The scene is walked only when the driven car changes hands.
    if (CarController* c = driven_.get(); c && c->player_control() && c->is_active_and_enabled()) return c;
    // Cleared first, so that a search without a match returns none instead of the car just left.
    driven_.reset();
    for (CarController* c : game_object().scene().find_all<CarController>())
        if (c->player_control() && c->is_active_and_enabled()) {
            driven_ = c;
            break;
        }
    return driven_.get();
}

void CarDashboard::on_frame() {
    const CarController* c = shown_car();
    // The sign is dropped: reversing at -10 reads 36 with the default factor.
    const float speed = c ? std::fabs(c->speed()) * speed_factor : 0.0f;
    if (Text* t = speed_text.get()) t->text = std::to_string(static_cast<long>(std::lround(speed)));
    if (Text* t = gear_text.get()) t->text = c ? c->gear() : "N";
}

}  // namespace uw

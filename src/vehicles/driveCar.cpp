/*
 * Links a traffic car to its drivable car through a tag looked up in the scene; when the lookup
 * fails it logs an error and leaves Linked_Car untouched.
 */
#include "vehicles/driveCar.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "vehicles/VehicleExit.h"

UW_DESCRIBE(driveCar, uw::Component) {
    d.field("mycartag", &driveCar::mycartag).field("Linked_Car", &driveCar::Linked_Car);
}

void driveCar::on_create() {
    uw::GameObject* tagged = game_object().scene().find_with_tag(mycartag);
    // No tagged object and no VehicleExit both end as null here, so one check covers both.
    VehicleExit* car = tagged ? tagged->get_component_in_parent<VehicleExit>() : nullptr;
    if (!car) {
        // Getting into this traffic car would lead nowhere.
        uw::log_error(uw::Engine::describe(this) + ": no active car with a VehicleExit tagged \"" + mycartag +
                      "\"");
        return;
    }
    Linked_Car = car->game_object();
}

#include "vehicles/CarAndBikeSpawn.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"

UW_DESCRIBE(CarAndBikeSpawn, uw::Component) {
    using C = CarAndBikeSpawn;
    d.field("Car", &C::Car)
        .field("Bike", &C::Bike)
        .field("CarDistance", &C::CarDistance)
        .field("BikeDistance", &C::BikeDistance)
        .field("Height", &C::Height)
        .op("CarSpawn", &C::CarSpawn)
        .op("BikeSpawn", &C::BikeSpawn);
}

namespace {
// The right side is looked at only close by; the left over the whole side
// distance.
constexpr float kRightReach = 1;  // metres
constexpr float kAhead = 3;       // metres in front
constexpr float kDropHeight = 2;  // metres above the test point: the vehicle comes down onto the road
}  // namespace

void CarAndBikeSpawn::CarSpawn() { Spawn(CarDistance, Height, *Car); }

void CarAndBikeSpawn::BikeSpawn() { Spawn(BikeDistance, Height, *Bike); }

void CarAndBikeSpawn::Spawn(float dis, float height, uw::GameObject& Vehical) {
    uw::GameObject& probe = game_object().scene().create_object("SpawnProbe");
    probe.transform().set_position(transform().position() + uw::Vec3{0, height, 0});
    probe.transform().set_rotation(transform().rotation());
    const uw::Vec3 from = probe.transform().position();
    const uw::Vec3 right = probe.transform().right();
    const uw::Vec3 forward = probe.transform().forward();
    uw::engine().destroy_now(probe);

    uw::PhysicsWorld& world = uw::engine().service<uw::PhysicsWorld>();
    HitRight = {};
    float side = 0.5f;
    if (world.linecast(from, from + right * kRightReach, HitRight)) {
        HitLeft = {};
        if (world.linecast(from, from - right * dis, HitLeft)) return;
        side = -0.5f;
    }
    Vehical.set_active(true);
    Vehical.transform().set_position(from + right * (dis * side) + uw::Vec3{0, kDropHeight, 0} +
                                     forward * kAhead);
    Vehical.transform().set_rotation(transform().rotation());
}

// The spawn buttons are touched with the pointer, which stays free.
void CarAndBikeSpawn::on_physics_step() {
    uw::Input& input = uw::engine().service<uw::Input>();
    input.set_cursor_visible(true);
    input.set_cursor_locked(false);
}

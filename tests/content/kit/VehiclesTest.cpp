// Kit vehicles taken through the HUD's own buttons: into a car and out of
// it, onto a motorbike and off it; a traffic car that offers the drivable
// car linked to it; the spawner that brings the car alongside.

#include <gtest/gtest.h>

#include <string>

#include "content/SceneKit.h"
#include "content/kit/KitScene.h"
#include "content/kit/Vehicles.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/motorbike/MotorbikeCamera.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/view/Camera.h"
#include "vehicles/BikeExit.h"
#include "vehicles/VehicleExit.h"

namespace kit_test {
namespace {

using uw::GameObject;
using uw::Vec3;

// Shared lookups for the tests below. Both turn a missing object into a plain false or null, so a
// failed lookup ends as a failed expectation and not as a crash.
class KitVehicles : public KitScene {
protected:
    // The whole chain of parents has to be active, so a button under a hidden panel counts as not
    // shown. A path that matches nothing gives false as well.
    bool shown(const std::string& path) const {
        const GameObject* o = engine.active_scene()->find_path(path);
        return o && o->active_in_hierarchy();
    }
    // Null when no camera is the main one, which then differs from whichever camera object a test
    // expects.
    GameObject* main_camera() const {
        const uw::Camera* c = uw::Camera::main();
        return c ? &c->game_object() : nullptr;
    }
};

// Both vehicles go through the same steps: stand beside it, press its door button, drive, press
// its exit button, and check that everything changed on the way in is put back.
TEST_F(KitVehicles, ThePlayerTakesACarAndAMotorbikeWithTheHudsButtonsAndLeavesThem) {
    struct Case {
        const char* vehicle;
        Vec3 stand;  // beside it
        const char* door;
        const char* controls;
        const char* out;
    };
    // The stands lie to the right of each vehicle: the car is at x 0 and the player at 2.2, the
    // bike at x 10 and the player at 11.4, so the gap is 2.2 for the car and 1.4 for the bike.
    const Case cases[] = {
        {"Car", {2.2f, 0, 10}, "Canvas/HUD/CarDoor", "Canvas/HUD/VehcileControls", "Exit"},
        {"Bike2", {11.4f, 0, 10}, "Canvas/HUD/BikeEnter", "Canvas/HUD/BikeControls", "BExit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle);
        engine.log().clear();
        kit::Car car;
        kit::Bike bike;
        // Each round builds the scene again with both vehicles in it, though just one is used. The
        // handles are declared outside the lambda because the checks need them after the build.
        build(
            [&](Where& w) {
                car = kit::car(w.scene, &w.world, w.stage, {.where = {{0, 0, 10}, 0}});
                bike =
                    kit::motorbike(w.scene, &w.world, w.stage, {.name = "Bike2", .where = {{10, 0, 10}, 0}});
            },
            1, 1, c.stand);
        // The message after << is evaluated on failure alone, so front() is not reached while the
        // list is empty.
        ASSERT_TRUE(errors().empty()) << errors().front();
        // Compared as a std::string, since == on two const char* would compare addresses.
        const bool is_car = std::string(c.vehicle) == "Car";
        GameObject* vehicle = is_car ? car.root : bike.root;
        // The car brings its own chase camera, while the bike's view is a camera of the stage that
        // has to be pointed at the bike. That is why the bike has an extra check of the target
        // below.
        GameObject* view = is_car ? car.chase : stage.bike_camera;
        ASSERT_TRUE(shown(c.door)) << "standing beside it";

        click(c.door);
        // The player's object going inactive is the signal of being seated. The further 0.8 s lets
        // the rest of the change settle before parent, tag and camera are read.
        ASSERT_TRUE(until([&] { return !player->active_self(); }, 2)) << "seated behind the cover";
        seconds(0.8);
        EXPECT_EQ(player->parent(), vehicle);
        EXPECT_EQ(vehicle->tag(), "Player") << "what the zones and gunmen see now";
        EXPECT_EQ(main_camera(), view);
        EXPECT_TRUE(shown(c.controls));
        if (!is_car) {
            EXPECT_EQ(bike.root, view->get_component<uw::MotorbikeCamera>()->first_target.get());
        }

        // Taken after boarding, so that being moved into the seat does not count as driving. The
        // distance has no direction: more than 2 units in 1.5 s is enough.
        const Vec3 from = vehicle->transform().position();
        stick(0, 1);
        seconds(1.5);
        // Let go before leaving, so that the exit is not tried with the stick still pushed
        // forward.
        stick(0, 0);
        EXPECT_GT(uw::distance(vehicle->transform().position(), from), 2) << "it drives";

        // The exit button is a child of the controls, for the car
        // "Canvas/HUD/VehcileControls/Exit".
        click(std::string(c.controls) + "/" + c.out);
        ASSERT_TRUE(until([&] { return player->active_self(); }, 2));
        seconds(1);
        EXPECT_EQ(player->parent()->name(), "Player1") << "back in its set-up";
        EXPECT_EQ(player->tag(), "Player");
        EXPECT_EQ(vehicle->tag(), "Vehicle");
        // Both references are checked in both rounds, so neither vehicle may stay registered with
        // the game after the player leaves.
        EXPECT_FALSE(game().car);
        EXPECT_FALSE(game().bike);
        EXPECT_EQ(main_camera(), stage.player_camera);
        EXPECT_FALSE(shown(c.controls));
        EXPECT_TRUE(errors().empty()) << errors().front();
    }
}

// The traffic car and the drivable car are separate objects joined by a tag. Pressing the door
// button has to switch the first off, move the second to its place and then seat the player in it.
TEST_F(KitVehicles, ATrafficCarOffersItsLinkedCarWhichTakesItsPlace) {
    kit::Car car;
    uw::TrafficCar* traffic = nullptr;
    build(
        [&](Where& w) {
            // It starts about 35 units from the traffic car (26 across, 24 along), so being found
            // within 3 units of that spot later proves it was moved.
            car = kit::car(w.scene, &w.world, w.stage, {.where = {{-20, 0, -20}, 0}});
            auto& lane = kit::object(w.scene, &w.world, "Lane").add_component<uw::TrafficLane>();
            lane.points = {{6, 0, -50}, {6, 0, 50}};
            GameObject& t = kit::object(w.scene, &w.world, "Traffic1", {6, 0, 4});
            // Kinematic and without gravity, so the body does not fall in a scene where the lane
            // is what guides it.
            auto& body = t.add_component<uw::Rigidbody>();
            body.is_kinematic = true;
            body.use_gravity = false;
            traffic = &t.add_component<uw::TrafficCar>();
            // Slow enough that the car is still near z 4 when the player gets there and when the
            // swap is measured.
            traffic->cruise_speed = 0.5f;
            traffic->lane = lane;
            kit::link_traffic({traffic}, car.link_tag);
        },
        1, 1, {3.2f, 0, 6});
    ASSERT_TRUE(errors().empty()) << errors().front();
    // The target is the car's position at the moment of the call, and the car may roll on. The
    // result is not checked; the door button showing up is the proof of having come close enough.
    walk_to(traffic->transform().position(), 0.5f, 1.5);
    ASSERT_TRUE(shown("Canvas/HUD/CarDoor")) << "walked up to the traffic car";

    click("Canvas/HUD/CarDoor");
    // A short wait catches the swap itself. Being seated takes longer and is checked after another
    // 1.2 s.
    seconds(0.1);
    EXPECT_FALSE(traffic->game_object().active_self()) << "the traffic car gives way";
    EXPECT_LT(uw::distance(car.root->transform().position(), {6, 0, 4}), 3) << "to the drivable car";
    seconds(1.2);
    EXPECT_EQ(player->parent(), car.root);
    EXPECT_TRUE(game().car);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// The player stands at the origin, so the final positions of the vehicles can be read directly as
// offsets from the player.
TEST_F(KitVehicles, TheSpawnerBringsTheCarAndTheBikeToThePlayersSide) {
    kit::Car car;
    kit::Bike bike;
    build(
        [&](Where& w) {
            car = kit::car(w.scene, &w.world, w.stage, {.where = {{-40, 0, -40}, 0}});
            bike = kit::motorbike(w.scene, &w.world, w.stage, {.where = {{-40, 0, -30}, 0}});
            // The spawners take references to the two roots, so both vehicles have to be built
            // first.
            kit::vehicle_spawners(w.scene, w.stage, *car.root, *bike.root);
        },
        1, 1, {0, 0, 0});
    ASSERT_TRUE(errors().empty()) << errors().front();
    click("Players/Player1/Character/SpawnButtons/CarSpawn");
    // Pressed without a pause after the car's button: the two have to fit side by side, the bike
    // at x 1.5 and the car at x 3.
    click("Players/Player1/Character/SpawnButtons/BikeSpawn");
    seconds(2);  // they drop onto the road
    const Vec3 car_at = car.root->transform().position(), bike_at = bike.root->transform().position();
    EXPECT_NEAR(car_at.x, 3, 0.3f) << "half its distance to the right";
    EXPECT_NEAR(car_at.z, 3, 0.3f) << "and a little ahead";
    EXPECT_NEAR(car_at.y, 0, 0.2f) << "on the ground";
    EXPECT_NEAR(bike_at.x, 1.5f, 0.3f);
    EXPECT_NEAR(bike_at.y, 0, 0.2f);
    EXPECT_TRUE(shown("Players/Player1/Character/SpawnButtons/CarSpawn"));
    EXPECT_FALSE(shown("Players/Player2/Character/SpawnButtons/CarSpawn")) << "only the set-up in play";
    EXPECT_TRUE(errors().empty()) << errors().front();
}

}  // namespace
}  // namespace kit_test

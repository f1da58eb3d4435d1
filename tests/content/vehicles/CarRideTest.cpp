// Getting into and out of a car on the street, with the real car
// controller, screen fade and minimap: the order and the timing of the
// switches, the exit button's first second, the sounds once the mission is
// decided, where the player steps out, and the finish point.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/vehicles/VehicleScene.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/car/CarDashboard.h"
#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/view/Camera.h"

namespace vehicles_test {
namespace {

using uw::GameObject;
using uw::Vec3;

class CarRide : public VehicleScene {
protected:
    // The player beside the car's door, inside its reach.
    void build_at_car(const std::function<void(uw::Scene&)>& more = {}) { build({2.2f, 0, 10}, more); }
    // In and driving, past the first second.
    void drive_off() {
        tap("Enter");
        seconds(1.2);
        ASSERT_TRUE(car_exit->guards().opened);
        ASSERT_FALSE(car_exit->guards().temp);
    }
    void stop_the_car() {
        input().set_axis(uw::Input::kVertical, -1);
        ASSERT_TRUE(until([&] { return car_controller->speed() < 0.5f; }, 10));
        input().set_axis(uw::Input::kVertical, 0);
        input().set_axis(uw::Input::kHorizontal, 0);
        seconds(0.5);
    }
};

TEST_F(CarRide, WalkingUpToTheCarShowsItsDoorAndGettingInSwitchesBehindTheCover) {
    build({2.2f, 0, 4});
    input().set_axis(uw::Input::kVertical, 1);
    ASSERT_TRUE(until([&] { return car_door->active_self(); }, 3))
        << "the door shows as the player comes near";
    input().set_axis(uw::Input::kVertical, 0);
    EXPECT_EQ(enter->Vehicle, car);
    EXPECT_EQ(game().bikeName, "") << "a car does not change the bike's name";

    mark();
    tap("Enter");
    seconds(1.2);
    const std::string in_car = "car chase first-view map:Car car-icon-off seated:Car";
    const std::vector<std::string> expected = {
        // At once: the sounds, and the enter buttons put away.
        "0.0 Steps off",
        "0.0 Engine on",
        "0.0 CarDoor off",
        // 0.2 s to cover the screen, 0.3 s more behind it, then every switch at once.
        "0.5 CarCamera on | covered",
        "0.5 VehcileControls on | covered traffic:CarCamera",
        "0.5 Marker off | covered traffic:CarCamera hud-faded",
        "0.5 Camera off | covered traffic:CarCamera hud-faded",
        "0.5 Character off | covered " + in_car + " traffic:CarCamera hud-faded",
        "0.5 Controls off | covered " + in_car + " traffic:CarCamera hud-faded",
        "0.5 Dashboard on | covered " + in_car + " car-camera config driver traffic:CarCamera hud-faded",
    };
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(facts(), in_car + " car-camera config driver engine car-ears traffic:CarCamera hud-faded")
        << "the listener last, then the engine starting; the cover gone after 0.3 s";
    EXPECT_EQ(car->tag(), "Player") << "what looks for the player sees the car";
    EXPECT_EQ(player->tag(), "Untagged");
    EXPECT_FALSE(crosshair->enabled());
    EXPECT_EQ(uw::Camera::main(), chase_camera->get_component<uw::Camera>());
    EXPECT_TRUE(car_controller->engine_starting()) << "\"StartEngine\" runs the controller's start-up";
    seconds(0.2);
    EXPECT_TRUE(car_controller->engine_running());
}

TEST_F(CarRide, TheCoverLiftsOverAThirdOfASecondGettingInAndASecondGettingOut) {
    build_at_car();
    tap("Enter");
    auto opacity_at = [&](double t) {
        seconds(t - since_mark());
        return fade->opacity();
    };
    mark();
    EXPECT_NEAR(opacity_at(0.1), 0.5f, 0.1f) << "covering";
    EXPECT_EQ(opacity_at(0.45), 1.0f);
    EXPECT_NEAR(opacity_at(0.65), 0.5f, 0.1f) << "uncovering from 0.5 s to 0.8 s";
    EXPECT_EQ(opacity_at(0.85), 0.0f);

    seconds(0.5);
    mark();
    tap("Exit");
    EXPECT_EQ(opacity_at(0.95), 1.0f) << "covered until the player is out, 1 s after the button";
    EXPECT_NEAR(opacity_at(1.5), 0.5f, 0.1f);
    EXPECT_GT(opacity_at(1.95), 0.0f);
    EXPECT_EQ(opacity_at(2.05), 0.0f);
}

TEST_F(CarRide, GettingOutReversesTheSwitchesAndLeavesTheCarWhereItStands) {
    build_at_car();
    drive_off();
    mark();
    tap("Exit");
    seconds(2.1);
    const std::string driving = "car-camera config driver engine car-ears";
    const std::vector<std::string> expected = {
        "0.0 Steps on | car chase first-view map:Car car-icon-off seated:Car " + driving +
            " traffic:CarCamera hud-faded",
        "0.0 Engine off | car chase first-view map:Car car-icon-off seated:Car " + driving +
            " traffic:CarCamera hud-faded",
        "0.5 Camera on | covered car chase first-view map:Car car-icon-off seated:Car " + driving +
            " traffic:CarCamera hud-faded",
        "0.5 VehcileControls off | covered car chase first-view map:Car car-icon-off seated:Car " + driving +
            " hud-faded",
        "0.5 Marker on | covered car chase first-view map:Car car-icon-off seated:Car " + driving,
        "0.5 Character on | covered chase first-view " + driving,
        // Standing in the car's reach again, the door shows until the panels come back.
        "0.5 CarDoor on | covered chase first-view " + driving,
        "1.0 Controls on | covered chase first-view " + driving,
        "1.0 Dashboard off | covered chase first-view",
        "1.0 CarDoor off | covered chase first-view",
    };
    EXPECT_EQ(journal, expected);
    EXPECT_TRUE(logged("get out"));
    EXPECT_TRUE(logged("out co routine"));
    EXPECT_EQ(facts(), "chase first-view") << "uncovered 1 s after the player is out";
    EXPECT_EQ(car->tag(), "Vehicle");
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(map->target, player);
    EXPECT_TRUE(crosshair->enabled());
    EXPECT_TRUE(driving_camera->active_self()) << "only the chase camera and its listener go off";
    EXPECT_EQ(uw::Camera::main(), player_camera->get_component<uw::Camera>());
    EXPECT_FALSE(car_exit->guards().opened);
}

TEST_F(CarRide, TheSecondRideGoesLikeTheFirst) {
    build_at_car();
    // The switches and their times, without the facts (the chase camera
    // keeps following the car it last followed).
    auto switches = [&] {
        std::vector<std::string> out;
        for (const std::string& line : journal) out.push_back(line.substr(0, line.find(" |")));
        return out;
    };
    std::vector<std::string> first;
    for (int ride = 1; ride <= 2; ++ride) {
        SCOPED_TRACE(ride);
        ASSERT_EQ(enter->Vehicle, car) << "still at the car's door";
        mark();
        tap("Enter");
        seconds(1.2);
        if (ride == 1) {
            first = switches();
            // Getting out hid the door already and left the driving camera on.
            std::erase(first, std::string("0.0 CarDoor off"));
            std::erase(first, std::string("0.5 CarCamera on"));
        } else {
            EXPECT_EQ(switches(), first);
        }
        tap("Exit");
        seconds(2.1);
        EXPECT_TRUE(player->active_self());
        EXPECT_EQ(fade->opacity(), 0.0f);
    }
}

TEST_F(CarRide, TheExitButtonWaitsOutTheFirstSecondAndIsIgnoredOnFoot) {
    build_at_car();
    tap("Exit");
    seconds(0.1);
    EXPECT_FALSE(logged("get out")) << "on foot, the car is free";

    mark();
    tap("Enter");
    seconds(0.9);
    tap("Exit");
    seconds(0.05);
    EXPECT_FALSE(logged("get out")) << "0.9 s after getting in";
    EXPECT_TRUE(car_exit->guards().temp);
    seconds(0.1);
    EXPECT_FALSE(car_exit->guards().temp);
    tap("Exit");
    seconds(0.05);
    EXPECT_TRUE(logged("get out")) << "just past the second";
    EXPECT_FALSE(car_exit->guards().opened) << "free again at once, while it still gets out";
}

TEST_F(CarRide, AnotherActWhileTakenOnlyChangesWhoIsRemembered) {
    GameObject* stranger = nullptr;
    build_at_car([&](uw::Scene& s) { stranger = &s.create_object("Stranger"); });
    tap("Enter");
    seconds(0.7);  // seated, the exit button still held back
    ASSERT_FALSE(player->active_self());
    engine.send_message(*car, "Act", uw::Value(stranger));
    EXPECT_EQ(car_exit->handed_player(), stranger);
    seconds(0.2);
    EXPECT_FALSE(fade->busy()) << "no second hand-over";
    EXPECT_TRUE(stranger->active_self());
    EXPECT_TRUE(car_exit->guards().temp) << "nor a second wait";

    seconds(0.2);
    tap("Exit");
    seconds(1.2);
    EXPECT_TRUE(stranger->active_self()) << "the one remembered is let out";
    EXPECT_EQ(stranger->parent(), nullptr);
    EXPECT_FALSE(player->active_self()) << "the one seated stays in";
    EXPECT_EQ(player->tag(), "Player") << "the player in play is tagged and followed again all the same";
    EXPECT_EQ(map->target, player);
}

TEST_F(CarRide, ThePlayerStepsOutWhereItSatInTheCarBackUnderItsSetUp) {
    build_at_car();
    const Vec3 beside = car->transform().inverse_transform_point(player->transform().position());
    drive_off();
    input().set_axis(uw::Input::kVertical, 1);
    input().set_axis(uw::Input::kHorizontal, 0.6f);
    seconds(2);
    stop_the_car();
    const Vec3 car_moved = car->transform().position();
    ASSERT_GT(distance(car_moved, Vec3{0, 0, 10}), 5) << "the car went somewhere";

    tap("Exit");
    seconds(1.2);
    EXPECT_EQ(player->parent(), setup);
    const Vec3 stood = car->transform().inverse_transform_point(player->transform().position());
    EXPECT_NEAR(stood.x, beside.x, 0.05f);
    EXPECT_NEAR(stood.y, beside.y, 0.05f);
    EXPECT_NEAR(stood.z, beside.z, 0.05f);
    EXPECT_TRUE(player->active_in_hierarchy());
}

TEST_F(CarRide, TheSoundsStayOffOnceTheMissionIsDecided) {
    build_at_car();
    for (const char* status : {"Loose", "Win", "asc"}) {
        SCOPED_TRACE(status);
        game().GameStatus = status;
        walk_music->set_active(true);
        fire_music->set_active(true);
        engine_sound->set_active(true);
        steps_sound->set_active(true);
        engine.step();
        EXPECT_FALSE(walk_music->active_self()) << "the player's music";
        EXPECT_FALSE(fire_music->active_self());
        EXPECT_FALSE(engine_sound->active_self()) << "and the car's sounds";
        EXPECT_FALSE(steps_sound->active_self());
    }
    game().GameStatus.reset();
    tap("Enter");
    seconds(1);
    EXPECT_TRUE(engine_sound->active_self());
    game().GameStatus = "asc";
    engine.step();
    EXPECT_FALSE(engine_sound->active_self()) << "also while driving";
    engine_sound->set_active(true);
    engine.step();
    EXPECT_FALSE(engine_sound->active_self()) << "every frame while it stays set";
}

TEST_F(CarRide, TheDashboardIsPutAwayAtTheFirstPhysicsStep) {
    auto scene = std::make_unique<uw::Scene>(4, "Street");
    GameObject& panel = scene->create_object("Dashboard");
    panel.add_component<uw::CarDashboard>();
    GameObject& car_object = scene->create_object("Car");
    car_object.add_component<uw::Rigidbody>();
    auto& car_driver = car_object.add_component<uw::CarController>();
    auto& exit = car_object.add_component<VehicleExit>();
    exit.carCamera = &scene->create_object("ChaseCamera");
    exit.MainCamera = &scene->create_object("CarCamera");
    exit.VehcileControls = &scene->create_object("VehcileControls");
    engine.run_scene(std::move(scene));
    engine.step();  // 1/128 s: started, no physics step yet
    EXPECT_EQ(exit.found_dashboard(), &panel);
    EXPECT_TRUE(panel.active_self());
    EXPECT_FALSE(car_driver.engine_running()) << "on foot, the engine is off";
    EXPECT_FALSE(car_driver.player_control());
    EXPECT_FALSE(exit.MainCamera->active_self());
    engine.run_frames(2);  // past 0.02 s
    EXPECT_FALSE(panel.active_self());
}

// ---- the finish point

TEST_F(CarRide, ADrivenCarAtTheFinishCountsOnceAndAsksForTheCheckOutsideMissionsTwoAndThree) {
    const struct {
        int32_t level;
        int32_t checks;
    } cases[] = {{1, 1}, {2, 0}, {3, 0}, {4, 1}, {8, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        GameObject* finish = nullptr;
        build_at_car([&](uw::Scene& s) {
            finish = &zone(s, "Finish", "FinishPoint", {0, 0, 30});
            finish->add_component<uw::MapItem>().icon = "goal";
        });
        game().CurrentLevel = c.level;
        game().Objectives = 3;
        drive_off();
        input().set_axis(uw::Input::kVertical, 1);
        ASSERT_TRUE(until([&] { return game().Objectives != 3; }, 10));
        input().set_axis(uw::Input::kVertical, 0);
        seconds(1);
        EXPECT_EQ(game().Objectives, 2);
        EXPECT_EQ(checks->checks, c.checks);
        EXPECT_TRUE(car->get_component<uw::Rigidbody>()->is_kinematic) << "the car stops where it is";
        EXPECT_TRUE(finish->get_component<uw::MapItem>()->shown) << "the finish point's icon stays";
        fresh_game();
    }
}

TEST_F(CarRide, AFinishPointComingOnAroundTheCarCountsOneArrival) {
    GameObject* finish = nullptr;
    build_at_car([&](uw::Scene& s) {
        finish = &zone(s, "Finish", "FinishPoint", {0, 0, 10});
        finish->get_component<uw::BoxCollider>()->size = {6, 3, 8};
        finish->set_active(false);
    });
    game().CurrentLevel = 4;
    game().Objectives = 2;
    drive_off();
    finish->set_active(true);
    seconds(0.1);
    EXPECT_EQ(game().Objectives, 1) << "the car's body and its trigger meet the zone at once: one arrival";
    EXPECT_EQ(checks->checks, 1);
}

}  // namespace
}  // namespace vehicles_test

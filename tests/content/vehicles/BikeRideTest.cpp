// Getting onto and off a motorbike on the street, with the real motorbike
// controller and camera, screen fade and minimap: the order and timing of
// the switches, the rider figure, what the camera follows, the finish.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/vehicles/VehicleScene.h"
#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/motorbike/MotorbikeCamera.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/physics/Rigidbody.h"

namespace vehicles_test {
namespace {

using uw::Vec3;

class BikeRide : public VehicleScene {
protected:
    // The player beside bike `i` (0: "Bike"), inside its reach.
    void build_at_bike(int i, const std::function<void(uw::Scene&)>& more = {}) {
        build({10.0f + 4.0f * i, 0, 1.6f}, [&](uw::Scene& s) {
            for (Bike& b : bikes) b.exit->SpriteObject = marker;
            if (more) more(s);
        });
    }
    void ride(int i) {
        ASSERT_EQ(enter->Vehicle, bikes[i].object);
        tap("BEnter");
        seconds(1.2);
        ASSERT_TRUE(bikes[i].exit->guards().opened);
    }
    void get_off() {
        tap("BExit");
        seconds(6.1);
    }
};

TEST_F(BikeRide, GettingOnSwitchesBehindTheCoverAndGettingOffUncoversOverFiveSeconds) {
    build_at_bike(0);
    EXPECT_EQ(enter->Vehicle, bikes[0].object);
    EXPECT_TRUE(bike_door->active_self());
    EXPECT_FALSE(car_door->active_self());
    EXPECT_EQ(game().bikeName, "Bike");

    mark();
    tap("BEnter");
    seconds(1.2);
    const std::string on_bike = "bike map:Bike Bike-icon-off seated:Bike";
    const std::vector<std::string> getting_on = {
        "0.0 Steps off",
        "0.0 Engine on",
        "0.0 BikeEnter off",
        "0.5 Marker off | covered",
        "0.5 Rider1 on | covered",
        "0.5 BikeCamera on | covered bars:Bike follows:Bike",
        "0.5 VehcileControls on | covered traffic:BikeCamera bars:Bike follows:Bike",
        "0.5 Camera off | covered traffic:BikeCamera hud-faded bars:Bike follows:Bike",
        "0.5 Character off | covered " + on_bike + " traffic:BikeCamera hud-faded bars:Bike follows:Bike",
        "0.5 HumanControls off | covered " + on_bike + " traffic:BikeCamera hud-faded bars:Bike follows:Bike",
    };
    EXPECT_EQ(journal, getting_on);
    EXPECT_EQ(facts(), on_bike + " traffic:BikeCamera hud-faded bars:Bike bike-ears follows:Bike")
        << "the listener last; the cover gone after 0.3 s";
    EXPECT_TRUE(logged("baike name..........."));
    EXPECT_EQ(bikes[0].object->tag(), "Player");
    EXPECT_FALSE(crosshair->enabled());

    mark();
    tap("BExit");
    seconds(1.1);
    const std::string riding = "bars:Bike bike-ears follows:Bike";
    const std::vector<std::string> getting_off = {
        "0.0 Steps on | " + on_bike + " traffic:BikeCamera hud-faded " + riding,
        "0.0 Engine off | " + on_bike + " traffic:BikeCamera hud-faded " + riding,
        "0.5 Camera on | covered " + on_bike + " traffic:BikeCamera hud-faded " + riding,
        "0.5 VehcileControls off | covered " + on_bike + " hud-faded bike-ears follows:Bike",
        "0.5 Character on | covered bike-ears follows:Bike",
        "0.5 Marker on | covered bike-ears follows:Bike",
        "0.5 BikeEnter on | covered bike-ears follows:Bike",
        "1.0 HumanControls on | covered bike-ears follows:Bike",
        "1.0 BikeCamera off | covered bike-ears",
        "1.0 Rider1 off | covered",
        "1.0 BikeEnter off | covered",
    };
    EXPECT_EQ(journal, getting_off);
    EXPECT_FALSE(logged("get out")) << "the bike writes no lines";
    EXPECT_EQ(bikes[0].object->tag(), "Vehicle");
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(map->target, player);
    EXPECT_EQ(player->parent(), setup);
    EXPECT_TRUE(crosshair->enabled());

    // Uncovering from the moment the player is out, 1 s after the button.
    seconds(2.4);
    EXPECT_NEAR(fade->opacity(), 0.5f, 0.01f);
    seconds(2.4);
    EXPECT_GT(fade->opacity(), 0.0f) << "5.9 s after the button";
    seconds(0.2);
    EXPECT_EQ(fade->opacity(), 0.0f);
}

TEST_F(BikeRide, TheCameraFollowsTheBikeThePlayerGotOn) {
    const struct {
        int bike;
        const char* follows;
    } cases[] = {
        {0, "Bike"},
        {1, "Bike2"},
        {2, "Bike3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bike);
        build_at_bike(c.bike);
        ride(c.bike);
        EXPECT_EQ(bike_view->first_target, bikes[c.bike].object);
        EXPECT_EQ(bike_view->first_target->name(), c.follows);
        fresh_game();
    }
}

TEST_F(BikeRide, InMissionEightTheCameraFollowsTheRiddenBikeWhateverTheNameChose) {
    build_at_bike(2);
    game().CurrentLevel = 8;
    game().bikeName = "Bike2";  // as if the player had walked past the second bike last
    ride(2);
    EXPECT_EQ(bike_view->first_target, bikes[2].object);
}

TEST_F(BikeRide, RidingTheFirstBikeAfterAnotherFollowsTheFirstAgain) {
    build_at_bike(1);
    ride(1);
    EXPECT_EQ(bike_view->first_target, bikes[1].object);
    get_off();
    // Walk the player over to the first bike.
    player->transform().set_position({10, 0, 1.6f});
    seconds(0.2);
    ride(0);
    EXPECT_EQ(bike_view->first_target, bikes[0].object) << "the scene's own first target";
    EXPECT_TRUE(logged("baike name..........."));
}

TEST_F(BikeRide, ABikeAtTheFinishAlwaysAsksForTheCheck) {
    for (int32_t level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        build_at_bike(0, [&](uw::Scene& s) { zone(s, "Finish", "FinishPoint", {10, 0, 20}); });
        game().CurrentLevel = level;
        game().Objectives = 2;
        ride(0);
        input().set_axis(uw::Input::kVertical, 1);
        ASSERT_TRUE(until([&] { return game().Objectives != 2; }, 10));
        input().set_axis(uw::Input::kVertical, 0);
        seconds(0.5);
        EXPECT_EQ(game().Objectives, 1) << "one arrival";
        EXPECT_EQ(checks->checks, 1) << "a bike is not a car";
        EXPECT_TRUE(bikes[0].object->get_component<uw::Rigidbody>()->is_kinematic);
        fresh_game();
    }
}

}  // namespace
}  // namespace vehicles_test

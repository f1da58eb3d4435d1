// The on-foot player's zones: the enter buttons by the vehicle's name, the
// shop, the "part1" story reward, the "points" stages, the finish point on
// foot, the gunfight's zone, and getting into the car that takes a traffic
// car's place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/vehicles/VehicleScene.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "profile/GameCurrency.h"
#include "vehicles/driveCar.h"

namespace vehicles_test {
namespace {

using uw::GameObject;
using uw::Vec3;

class Zones : public VehicleScene {
protected:
    // Moves the player into a zone at `at` and lets a physics step notice.
    void walk_to(Vec3 at) {
        player->transform().set_position(at);
        seconds(0.05);
    }
    const Vec3 street{-30, 0, -30};  // away from every vehicle
};

TEST_F(Zones, TheEnterButtonsFollowTheVehicleByItsName) {
    const struct {
        const char* name;
        const char* shows;  // the button shown: "car", "bike" or none
        bool cleared_on_leaving;
    } cases[] = {
        {"Car", "car", true},    {"Car2", "car", true},   {"Bike", "bike", true},
        {"Bike2", "bike", true}, {"Bike3", "bike", true}, {"Truck", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* vehicle = nullptr;
        build(street, [&](uw::Scene& s) { vehicle = &zone(s, c.name, "Vehicle", {-30, 0, -20}); });
        game().bikeName = "before";
        walk_to({-30, 0, -20});
        EXPECT_EQ(enter->Vehicle, vehicle);
        const std::string shows = c.shows ? c.shows : "";
        EXPECT_EQ(car_door->active_self(), shows == "car");
        EXPECT_EQ(bike_door->active_self(), shows == "bike");
        EXPECT_EQ(game().bikeName, shows == "bike" ? c.name : "before") << "only a bike writes its name";

        walk_to(street);
        EXPECT_EQ(enter->Vehicle == nullptr, c.cleared_on_leaving);
        EXPECT_FALSE(car_door->active_self());
        EXPECT_FALSE(bike_door->active_self());
    }
}

TEST_F(Zones, AnEnterButtonWithNothingToEnterDoesNothing) {
    GameObject* truck = nullptr;
    build(street, [&](uw::Scene& s) { truck = &zone(s, "Truck", "Vehicle", {-30, 0, -20}); });
    tap("Enter");
    tap("BEnter");
    seconds(0.1);
    EXPECT_EQ(player->tag(), "Player") << "nothing to enter";
    EXPECT_TRUE(crosshair->enabled());

    walk_to({-30, 0, -20});
    car_door->set_active(true);
    tap("Enter");
    seconds(0.1);
    EXPECT_EQ(player->tag(), "Player") << "a vehicle without a car's hand-over";
    EXPECT_EQ(truck->tag(), "Vehicle");
    EXPECT_TRUE(car_door->active_self()) << "the buttons stay";
    EXPECT_FALSE(fade->busy());

    // At a car, the bike's button enters nothing either.
    walk_to({2.2f, 0, 10});
    tap("BEnter");
    seconds(0.1);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_FALSE(car_exit->guards().opened);
}

TEST_F(Zones, TheShopButtonShowsInsideTheShopZone) {
    uw::Ref<uw::MapItem> icon;
    build(street, [&](uw::Scene& s) {
        icon = zone(s, "Shop", "shop", {-30, 0, -20}).add_component<uw::MapItem>();
    });
    walk_to({-30, 0, -20});
    EXPECT_TRUE(shop_button->active_self());
    EXPECT_FALSE(icon) << "reached, it leaves the map";
    walk_to(street);
    EXPECT_FALSE(shop_button->active_self());
}

TEST_F(Zones, TheFirstStoryZonePaysAThousandEveryTime) {
    GameObject* before = nullptr;
    GameObject* after = nullptr;
    build(street, [&](uw::Scene& s) {
        zone(s, "part1", "Untagged", {-30, 0, -20});
        before = &s.create_object("StageBefore");
        after = &s.create_object("StageAfter");
        after->set_active(false);
        enter->currentpart = before;
        enter->nextpart = after;
    });
    ASSERT_EQ(GameCurrency::Instance().Currency(), 0);
    walk_to({-30, 0, -20});
    EXPECT_EQ(GameCurrency::Instance().Currency(), 1000);
    EXPECT_EQ(coins->text, "$ 1000");
    EXPECT_EQ(store.get_int("isFriendDone"), 100);
    EXPECT_EQ(store.get_int("COINS_EARNED"), 1000) << "kept at once";
    EXPECT_TRUE(dialog->active_self());
    EXPECT_FALSE(before->active_self());
    EXPECT_TRUE(after->active_self());

    walk_to(street);
    walk_to({-30, 0, -20});
    EXPECT_EQ(GameCurrency::Instance().Currency(), 2000) << "again on every visit";
    EXPECT_EQ(coins->text, "$ 2000");
}

TEST_F(Zones, OnceTheFirstStoryIsDoneThePlayerStartsAtTheNextStage) {
    store.set_int("isFriendDone", 100);
    GameObject* before = nullptr;
    GameObject* after = nullptr;
    build(street, [&](uw::Scene& s) {
        before = &s.create_object("StageBefore");
        after = &s.create_object("StageAfter");
        after->set_active(false);
        enter->currentpart = before;
        enter->nextpart = after;
    });
    EXPECT_FALSE(before->active_self());
    EXPECT_TRUE(after->active_self());
}

TEST_F(Zones, EachPointsPickupShowsTheNextStageFromTheFirst) {
    std::vector<GameObject*> stages;
    uw::Ref<uw::MapItem> icon;
    build(street, [&](uw::Scene& s) {
        for (int i = 0; i < 3; ++i) {
            stages.push_back(&s.create_object("Stage" + std::to_string(i)));
            stages.back()->set_active(false);
            enter->levels.emplace_back(stages.back());
        }
        icon = zone(s, "Pickup1", "points", {-30, 0, -20}).add_component<uw::MapItem>();
        zone(s, "Pickup2", "points", {-30, 0, -10});
        zone(s, "Pickup3", "points", {-30, 0, 0});
    });
    walk_to({-30, 0, -20});
    EXPECT_TRUE(logged("Trigger working incrementssssssss"));
    EXPECT_EQ(LevelManager::gameGrades, 1);
    EXPECT_FALSE(stages[0]->active_self()) << "stage 0 is the mission's start";
    EXPECT_TRUE(stages[1]->active_self());
    EXPECT_TRUE(dialog->active_self());
    EXPECT_FALSE(icon);
    EXPECT_EQ(engine.active_scene()->find_named("Pickup1"), nullptr) << "picked up";

    walk_to({-30, 0, -10});
    EXPECT_TRUE(stages[2]->active_self());
    dialog->set_active(false);
    walk_to({-30, 0, 0});
    EXPECT_EQ(LevelManager::gameGrades, 3) << "a pickup beyond the stages still counts";
    EXPECT_TRUE(dialog->active_self()) << "and opens the dialog";
}

TEST_F(Zones, AtTheFinishOnFootTheCheckIsAskedUnlessACarIsDrivenInMissionsTwoAndThree) {
    const struct {
        int32_t level;
        bool car;
        int32_t checks;
    } cases[] = {{1, false, 1}, {2, false, 1}, {3, false, 1}, {2, true, 0}, {3, true, 0}, {4, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.car ? " car" : ""));
        uw::Ref<uw::MapItem> icon;
        build(street, [&](uw::Scene& s) {
            icon = zone(s, "Finish", "FinishPoint", {-30, 0, -20}).add_component<uw::MapItem>();
        });
        game().CurrentLevel = c.level;
        game().car = c.car;
        game().Objectives = 1;
        walk_to({-30, 0, -20});
        EXPECT_EQ(game().Objectives, 0);
        EXPECT_EQ(checks->checks, c.checks);
        EXPECT_FALSE(icon);
        fresh_game();
    }
}

TEST_F(Zones, TheGunfightStartsInItsZoneWithItsMusic) {
    build(street, [&](uw::Scene& s) { zone(s, "Gunfight", "FiringStart", {-30, 0, -20}); });
    ASSERT_FALSE(game().isGameStart);
    walk_to({-30, 0, -20});
    EXPECT_TRUE(game().isGameStart);
    EXPECT_FALSE(walk_music->active_self());
    EXPECT_TRUE(fire_music->active_self());
    walk_to(street);
    EXPECT_TRUE(game().isGameStart) << "the gunmen stay on";
    EXPECT_TRUE(walk_music->active_self());
    EXPECT_FALSE(fire_music->active_self());
}

TEST_F(Zones, AZoneReachedWithTwoCollidersCountsOnce) {
    // A player with a second collider of its own meets every zone twice.
    build(street, [&](uw::Scene& s) {
        zone(s, "part1", "Untagged", {-30, 0, -20});
        zone(s, "Finish", "FinishPoint", {-30, 0, -10});
        auto& body = player->add_component<uw::Rigidbody>();
        body.is_kinematic = true;
        GameObject& feet = s.create_object("Feet", player);
        feet.add_component<uw::BoxCollider>().size = {0.4f, 0.4f, 0.4f};
    });
    game().Objectives = 2;
    walk_to({-30, 0, -20});
    EXPECT_EQ(GameCurrency::Instance().Currency(), 1000);
    walk_to({-30, 0, -10});
    EXPECT_EQ(game().Objectives, 1);
    EXPECT_EQ(checks->checks, 1);
}

// ---- traffic cars

class Traffic : public VehicleScene {
protected:
    GameObject* traffic_car = nullptr;

    // A traffic car standing across the street at (-20, 0, 30), linked to
    // the drivable car; the player beside it.
    void build_with_traffic(Vec3 player_at = {-20, 0, 28.2f}) {
        build(player_at, [&](uw::Scene& s) {
            traffic_car = &s.create_object("TrafficCar");
            traffic_car->transform().set_position({-20, 0, 30});
            traffic_car->transform().set_euler_angles({0, 90, 0});
            auto& body = traffic_car->add_component<uw::Rigidbody>();
            body.is_kinematic = true;
            body.use_gravity = false;
            auto& box = traffic_car->add_component<uw::BoxCollider>();
            box.size = {2.0f, 1.5f, 4.5f};
            box.center = {0, 0.75f, 0};
            traffic_car->add_component<uw::TrafficCar>().trigger_tag = "ITSTrafic";
            traffic_car->add_component<driveCar>().mycartag = "DrivableCar";
        });
    }
};

TEST_F(Traffic, ATrafficCarIsLinkedToTheDrivableCarByItsTag) {
    build_with_traffic();
    EXPECT_EQ(traffic_car->get_component<driveCar>()->Linked_Car, car);
    EXPECT_EQ(enter->traffic_car(), traffic_car);
    EXPECT_EQ(enter->Vehicle, car) << "the linked car is the one to enter";
    EXPECT_TRUE(car_door->active_self());
}

TEST_F(Traffic, GettingInPutsTheLinkedCarInTheTrafficCarsPlaceInTheFrameOfTheMessage) {
    build_with_traffic();
    const Vec3 at = traffic_car->transform().position();
    const uw::Quat facing = traffic_car->transform().rotation();
    tap("Enter");
    ASSERT_TRUE(until([&] { return car_exit->guards().opened; }, 0.1));
    EXPECT_FALSE(traffic_car->active_self()) << "the traffic car makes way";
    EXPECT_NEAR(distance(car->transform().position(), at), 0, 1e-4f);
    EXPECT_NEAR(angle(car->transform().rotation(), facing), 0, 0.01f);
    EXPECT_FALSE(driving_camera->active_self()) << "well before the cameras switch";
    EXPECT_EQ(enter->traffic_car(), nullptr) << "taken over once";
    EXPECT_TRUE(traffic_car->get_component<uw::TrafficCar>()->withdrawn()) << "no spawner brings it back";

    seconds(1.2);
    EXPECT_FALSE(player->active_self());
    EXPECT_EQ(car_exit->handed_player(), player);
}

TEST_F(Traffic, ALaterRideStartsWhereTheCarWasLeft) {
    build_with_traffic();
    tap("Enter");
    seconds(1.2);
    input().set_axis(uw::Input::kVertical, 1);
    seconds(1.5);
    input().set_axis(uw::Input::kVertical, -1);
    ASSERT_TRUE(until([&] { return car_controller->speed() < 0.2f; }));
    input().set_axis(uw::Input::kVertical, 0);
    tap("Exit");
    seconds(2.2);
    const Vec3 left_at = car->transform().position();
    ASSERT_GT(distance(left_at, Vec3{-20, 0, 30}), 3);

    // Standing at the car again, the player gets back in where it stands.
    ASSERT_EQ(enter->Vehicle, car);
    tap("Enter");
    seconds(0.1);
    EXPECT_NEAR(distance(car->transform().position(), left_at), 0, 0.01f);
}

TEST_F(Traffic, ACarOfItsOwnReplacesATrafficCarMetBefore) {
    build_with_traffic();
    ASSERT_EQ(enter->traffic_car(), traffic_car);
    // Walk away from the traffic car to the drivable car's door.
    player->transform().set_position({2.2f, 0, 10});
    seconds(0.05);
    EXPECT_EQ(enter->Vehicle, car);
    EXPECT_EQ(enter->traffic_car(), nullptr);
    const Vec3 parked = car->transform().position();
    tap("Enter");
    seconds(0.1);
    EXPECT_TRUE(traffic_car->active_self()) << "the traffic car drives on";
    EXPECT_NEAR(distance(car->transform().position(), parked), 0, 0.01f) << "the car stays where it stood";
}

}  // namespace
}  // namespace vehicles_test

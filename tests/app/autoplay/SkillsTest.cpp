// The bot's skills on a small street of their own: walking round a block
// to a point, turning and shooting a target down with the real pistol,
// clearing a street of gunmen, driving a car and riding a motorbike along
// the lanes round a corner; getting in and out of vehicles on the
// vehicles' own street, and reading a story dialog. The bot acts through
// the stick, the buttons and touches alone; the tests read where things
// end up.

#include "app/autoplay/Skills.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/autoplay/Autoplay.h"
#include "app/autoplay/PlayerInput.h"
#include "content/Content.h"
#include "content/VehicleStreet.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/FollowCamera.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/view/Camera.h"
#include "profile/GameManager.h"
#include "story/myDialogSystem.h"
#include "support/EngineFixture.h"
#include "support/GameFixture.h"

namespace {

using autoplay::Progress;
using uw::GameObject;
using uw::Scene;
using uw::Vec3;

float flat_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Two blocks of 20 m with a street between and round them; the player
// stands south of the first block, facing north, with the camera behind
// and the crosshair where the mission's HUD rests it.
class Street : public uw::testing::EngineTest {
public:
    GameObject* player = nullptr;
    GameObject* target = nullptr;
    GameObject* car = nullptr;
    autoplay::Bot bot{engine};

    Street() { engine.set_frame_time(autoplay::kFrameTime); }

    GameObject& box(Scene& s, GameObject* parent, const std::string& name, Vec3 at, Vec3 size) {
        GameObject& o = s.create_object(name, parent);
        o.transform().set_position(at);
        o.add_component<uw::BoxCollider>().size = size;
        return o;
    }

    void build_street(Scene& s) {
        GameObject& ground = box(s, nullptr, "Ground", {0, -0.5f, 0}, {120, 1, 120});
        ground.add_component<uw::NavMeshSource>();
        GameObject& blocks = s.create_object("Blocks");
        blocks.add_component<uw::NavMeshSource>().kind = uw::NavMeshSource::Kind::Obstacle;
        box(s, &blocks, "West", {-15, 5, 0}, {20, 10, 20});
        box(s, &blocks, "East", {15, 5, 0}, {20, 10, 20});
    }

    void build_player(Scene& s, Vec3 at) {
        GameObject& hud = s.create_object("Canvas");
        auto& canvas = hud.add_component<uw::Canvas>();
        auto& crosshair = s.create_object("Crosshair", &hud).add_component<uw::UiRect>();
        crosshair.anchored_position = {0, 10};
        player = &s.create_object("Player");
        player->transform().set_position(at);
        player->add_component<uw::CharacterController>();
        player->add_component<uw::CharacterHealth>();
        auto& inventory = player->add_component<uw::Inventory>();
        inventory.starting_items = {{"Pistol", 1}, {"PistolBullets", 30}};
        auto& walker = player->add_component<uw::Character>();
        walker.crosshair = crosshair;
        walker.canvas = canvas;
        auto& gun = s.create_object("Pistol", player).add_component<uw::ShootableWeapon>();
        gun.transform().set_local_position({0.3f, 1.4f, 0.4f});
        gun.item_type = "Pistol";
        gun.ammo_type = "PistolBullets";
        gun.clip_size = 12;
        gun.loaded = 12;
        gun.hitscan_damage = 20;
        GameObject& cam = s.create_object("Camera");
        cam.set_tag(uw::Camera::kMainCameraTag);
        cam.add_component<uw::Camera>();
        cam.add_component<uw::FollowCamera>().target = player;
    }

    Vec3 at() const { return player->transform().position(); }
    float autoplay_test_heading_error() const {
        return player_input::heading_error(*player->get_component<uw::Character>(),
                                           target->transform().position());
    }
};

TEST_F(Street, AWalkGoesRoundTheBlockInTheWay) {
    run([&](Scene& s) {
        build_street(s);
        build_player(s, {-15, 0, -20});
    });
    // Straight north runs into the west block: the way is round its corner.
    autoplay::WalkTo walk({-15, 0, 20}, 1);
    float nearest_middle = 1e9f;
    const Progress p = autoplay::run(bot, walk, 40, [&] {
        nearest_middle = std::min(nearest_middle, flat_distance(at(), {-15, 0, 0}));
        return false;
    });
    ASSERT_EQ(p, Progress::Done) << walk.why();
    EXPECT_LT(flat_distance(at(), {-15, 0, 20}), 1.0f);
    EXPECT_GE(nearest_middle, 10.0f) << "never through the block";
    EXPECT_EQ(bot.stick().x, 0) << "the stick is let go at the end";
    EXPECT_EQ(bot.stick().y, 0);
    // Six metres of walk round the corner each way: about 45 m at 4 m/s.
    EXPECT_LT(engine.time(), 15);

    // Nowhere to go: inside the other block.
    autoplay::WalkTo into({15, 0, 0}, 1);
    EXPECT_EQ(autoplay::run(bot, into, 10), Progress::Failed);
    EXPECT_NE(into.why().find("no way on foot"), std::string::npos) << into.why();
}

TEST_F(Street, FacingAPointTurnsOnTheSpot) {
    run([&](Scene& s) {
        build_street(s);
        build_player(s, {0, 0, -20});
    });
    const Vec3 behind_left{-10, 0, -30};
    autoplay::Face face(behind_left);
    ASSERT_EQ(autoplay::run(bot, face, 2), Progress::Done) << face.why();
    const auto* character = player->get_component<uw::Character>();
    EXPECT_LE(player_input::heading_error(*character, behind_left), 1);
    EXPECT_LT(flat_distance(at(), {0, 0, -20}), 0.1f);
    // Three eighths of a turn at 720 degrees a second, and a frame to see it.
    EXPECT_LT(engine.time(), 0.4);
}

TEST_F(Street, ATargetBehindIsTurnedToAndShotDown) {
    run([&](Scene& s) {
        build_street(s);
        build_player(s, {0, 0, -20});
        // Six metres behind the player, and a little to the left.
        target = &s.create_object("Target");
        target->transform().set_position({-2, 0, -26});
        target->add_component<uw::CharacterController>();
        target->add_component<uw::CharacterHealth>().max_health = 100;
    });
    engine.run_frames(2);
    EXPECT_GT(autoplay_test_heading_error(), 150) << "it starts with its back to the target";
    autoplay::Shoot shoot(*target);
    const Progress p = autoplay::run(bot, shoot, 20);
    ASSERT_EQ(p, Progress::Done) << shoot.why();
    const auto* health = target->get_component<uw::CharacterHealth>();
    EXPECT_TRUE(health->is_dead());
    EXPECT_EQ(shoot.shots_hit(), 5) << "a hundred of health at twenty a shot";
    EXPECT_LT(flat_distance(at(), {0, 0, -20}), 1.0f) << "turned on the spot, hardly walking";
    engine.run_frames(1);
    EXPECT_FALSE(engine.service<uw::Input>().fire_held()) << "the trigger is let go";
    EXPECT_EQ(player->get_component<uw::Inventory>()->equipped->loaded, 7);
}

TEST_F(Street, AFarTargetIsWalkedUpToAndAWallInTheWayIsSaid) {
    run([&](Scene& s) {
        build_street(s);
        build_player(s, {0, 0, -20});
        // Down the street ahead, beyond where the rested crosshair's ray
        // meets the ground.
        target = &s.create_object("Far");
        target->transform().set_position({0, 0, 5});
        target->add_component<uw::CharacterController>();
        target->add_component<uw::CharacterHealth>().max_health = 40;
    });
    autoplay::Shoot shoot(*target);
    ASSERT_EQ(autoplay::run(bot, shoot, 20), Progress::Done) << shoot.why();
    EXPECT_TRUE(target->get_component<uw::CharacterHealth>()->is_dead());
    EXPECT_LT(flat_distance(at(), {0, 0, 5}), 9.0f) << "walked up into range";
    EXPECT_GT(flat_distance(at(), {0, 0, 5}), 2.0f);

    // Behind the east block from the player's side: no shot gets there.
    GameObject& hidden = engine.active_scene()->create_object("Hidden");
    hidden.transform().set_position({15, 0, 13});
    hidden.add_component<uw::CharacterController>();
    hidden.add_component<uw::CharacterHealth>();
    player->transform().set_position({15, 0, -13});
    engine.run_frames(1);
    autoplay::Shoot blocked(hidden);
    EXPECT_EQ(autoplay::run(bot, blocked, 10), Progress::Failed);
    EXPECT_EQ(blocked.why(), "East stands between the player and Hidden");
}

// The player has come round a crate to a gunman just past it: the camera
// behind looks into the crate, so the crosshair's ray meets the crate
// however the player turns. It steps to where the view is clear and shoots
// from there, instead of giving up at point-blank.
TEST_F(Street, ATargetAtPointBlankWithTheCameraInTheCoverIsShotFromAClearPlace) {
    GameObject* crate = nullptr;
    run([&](Scene& s) {
        build_street(s);
        crate = &box(s, s.find_path("Blocks"), "Crate", {0, 1, -23}, {5, 2, 2});
        build_player(s, {0, 0, -20.5f});
        target = &s.create_object("Close");
        target->transform().set_position({0.5f, 0, -19.3f});
        target->add_component<uw::CharacterController>();
        target->add_component<uw::CharacterHealth>().max_health = 40;
    });
    autoplay::Face face(*target);
    ASSERT_EQ(autoplay::run(bot, face, 2), Progress::Done) << face.why();
    engine.run_frames(1);
    const auto* character = player->get_component<uw::Character>();
    ASSERT_EQ(player_input::in_sights(*character), crate) << "the camera looks into the crate";

    autoplay::Shoot shoot(*target);
    ASSERT_EQ(autoplay::run(bot, shoot, 10), Progress::Done) << shoot.why();
    EXPECT_TRUE(target->get_component<uw::CharacterHealth>()->is_dead());
    EXPECT_EQ(shoot.shots_hit(), 2) << "forty of health at twenty a shot, no shot into the crate";
    EXPECT_GT(flat_distance(at(), {0, 0, -20.5f}), 0.75f) << "it stepped away to shoot";
    EXPECT_LT(flat_distance(at(), {0.5f, 0, -19.3f}), 6.0f) << "a few steps, no more";
}

// Beside the pistol (20 a shot, 4 a second), a rifle that puts out more
// (20 a shot, 8 a second) and a shotgun that puts out the most (60 a shot,
// 3 a second) but reaches 12 m from the camera behind the player; the bot
// takes up the best of those that reach the target and have bullets left.
TEST_F(Street, TheBestGunCarriedThatReachesTheTargetIsTakenUp) {
    const struct {
        const char* what;
        Vec3 target_at;
        bool shotgun_spent;
        const char* used;
    } cases[] = {
        {"close by: the shotgun", {0, 0, -16}, false, "Shotgun"},
        {"beyond the shotgun's reach: the rifle", {0, 0, 10}, false, "Rifle"},
        {"close by, the shotgun spent: the rifle", {0, 0, -16}, true, "Rifle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run([&](Scene& s) {
            build_street(s);
            build_player(s, {0, 0, -20});
            const struct {
                const char* type;
                float damage, rate, range;
            } guns[] = {{"Rifle", 20, 8, 100}, {"Shotgun", 60, 3, 12}};
            for (const auto& g : guns) {
                auto& gun = s.create_object(g.type, player).add_component<uw::ShootableWeapon>();
                gun.item_type = g.type;
                gun.ammo_type = std::string(g.type) + "Bullets";
                gun.clip_size = 6;
                gun.hitscan_damage = g.damage;
                gun.fire_rate = g.rate;
                gun.hitscan_range = g.range;
            }
            auto& inv = *player->get_component<uw::Inventory>();
            inv.starting_items.push_back({"Rifle", 1});
            inv.starting_items.push_back({"RifleBullets", 30});
            inv.starting_items.push_back({"Shotgun", 1});
            inv.starting_items.push_back({"ShotgunBullets", c.shotgun_spent ? 0 : 30});
            target = &s.create_object("Target");
            target->transform().set_position(c.target_at);
            target->add_component<uw::CharacterController>();
            target->add_component<uw::CharacterHealth>().max_health = 100;
        });
        auto& inv = *player->get_component<uw::Inventory>();
        ASSERT_EQ(inv.equipped->item_type, "Pistol");
        autoplay::Shoot shoot(*target);
        ASSERT_EQ(autoplay::run(bot, shoot, 20), Progress::Done) << shoot.why();
        EXPECT_EQ(inv.equipped->item_type, c.used);
        for (const uw::ShootableWeapon* w : inv.held_weapons()) {
            const uw::AmmoCounts left = inv.ammo_counts(*w);
            const bool fired =
                left.loaded + left.spare < (w->item_type == "Shotgun" && c.shotgun_spent ? 0 : 30);
            EXPECT_EQ(fired, w->item_type == c.used) << w->item_type;
        }
    }
}

GameObject& gunman(Scene& s, GameObject* parent, const std::string& name, Vec3 at, float health = 40) {
    GameObject& g = s.create_object(name, parent);
    g.transform().set_position(at);
    g.add_component<uw::CharacterController>();
    g.add_component<uw::CharacterHealth>().max_health = health;
    return g;
}

TEST_F(Street, ClearingShootsEveryGunmanNearestFirstAndWalksUpToTheHiddenOne) {
    GameObject* gunmen = nullptr;
    run([&](Scene& s) {
        build_street(s);
        build_player(s, {0, 0, -20});
        gunmen = &s.create_object("Gunmen");
        // Behind the east block from where the player stands, the nearest
        // behind it and the next ahead to the right; one down already.
        gunman(s, gunmen, "Hidden", {15, 0, 13});
        gunman(s, gunmen, "Behind", {-3, 0, -25});
        gunman(s, gunmen, "Ahead", {4, 0, -13});
        gunman(s, gunmen, "Down", {-4, 0, -16}).get_component<uw::CharacterHealth>()->damage_by(100);
    });
    EXPECT_TRUE(autoplay::standing_gunmen(bot, *player).empty()) << "the player is no gunman";
    // Out of time while it turns to the first, it says how many stand.
    autoplay::Clear slow(*gunmen);
    EXPECT_EQ(autoplay::run(bot, slow, 0.1), Progress::Failed);
    EXPECT_EQ(slow.why(), "out of time after 0.1 s, 3 gunmen still standing");
    std::vector<std::string> fallen;
    autoplay::Clear clear(*gunmen);
    const Progress p = autoplay::run(bot, clear, 60, [&] {
        for (uw::CharacterHealth* h : gunmen->get_components_in_children<uw::CharacterHealth>()) {
            const std::string& name = h->game_object().name();
            if (h->is_dead() && name != "Down" &&
                std::find(fallen.begin(), fallen.end(), name) == fallen.end())
                fallen.push_back(name);
        }
        return false;
    });
    ASSERT_EQ(p, Progress::Done) << clear.why();
    EXPECT_EQ(fallen, (std::vector<std::string>{"Behind", "Ahead", "Hidden"}));
    EXPECT_EQ(clear.shots_hit(), 6) << "forty of health at twenty a shot, three times";
    EXPECT_LT(flat_distance(at(), {15, 0, 13}), 9.0f) << "walked round the block to the hidden one";
    EXPECT_GT(at().z, 10) << "and shot it from the north";
    engine.run_frames(1);
    EXPECT_FALSE(engine.service<uw::Input>().fire_held()) << "the trigger is let go";
}

TEST_F(Street, ClearingSaysWhichShotFailedAndWhy) {
    GameObject* gunmen = nullptr;
    run([&](Scene& s) {
        build_street(s);
        build_player(s, {0, 0, -20});
        // Three bullets, and no more: not enough for the first gunman.
        player->get_component<uw::Inventory>()->starting_items = {{"Pistol", 1}};
        player->get_component_in_children<uw::ShootableWeapon>(true)->loaded = 3;
        gunmen = &s.create_object("Gunmen");
        gunman(s, gunmen, "Tough", {0, 0, -14}, 100);
        gunman(s, gunmen, "Other", {3, 0, -10}, 100);
    });
    autoplay::Clear clear(*gunmen);
    EXPECT_EQ(autoplay::run(bot, clear, 30), Progress::Failed);
    EXPECT_EQ(clear.why(), "shoot Tough: out of bullets");
    EXPECT_FALSE(gunmen->get_component_in_children<uw::CharacterHealth>()->is_dead());
}

// Loops round the two blocks, both ways on each street, as the city's
// streets are; a car stands on the south street facing east.
class Roads : public Street {
public:
    void build_roads(Scene& s) {
        build_street(s);
        GameObject& roads = s.create_object("Roads");
        auto lane = [&](const std::string& name, std::vector<Vec3> points) {
            auto& l = s.create_object(name, &roads).add_component<uw::TrafficLane>();
            l.loop = true;
            l.points = std::move(points);
        };
        // Streets at z = -15 and z = 15 (east-west) and x = -30, 0, 30.
        for (float z : {-15.0f, 15.0f})
            lane("EW" + std::to_string(int(z)),
                 {{-32, 0, z - 2}, {32, 0, z - 2}, {32, 0, z + 2}, {-32, 0, z + 2}});
        for (float x : {-30.0f, 0.0f, 30.0f})
            lane("NS" + std::to_string(int(x)),
                 {{x + 2, 0, -17}, {x + 2, 0, 17}, {x - 2, 0, 17}, {x - 2, 0, -17}});

        car = &s.create_object("Car");
        car->transform().set_position({-20, 0, -17});
        car->transform().set_euler_angles({0, 90, 0});
        auto& body = car->add_component<uw::Rigidbody>();
        body.mass = 1000;
        body.use_gravity = false;
        auto& shell = car->add_component<uw::BoxCollider>();
        shell.size = {1.8f, 1.4f, 4.2f};
        shell.center = {0, 0.75f, 0};
        car->add_component<uw::CarController>();  // the player at the wheel, the engine running
    }
};

TEST_F(Roads, ACarIsDrivenAlongTheLanesRoundTheCornerToAPoint) {
    run([&](Scene& s) { build_roads(s); });
    auto* controller = car->get_component<uw::CarController>();
    // North up the middle street, on its right-hand lane: a left turn
    // off the south street.
    const Vec3 goal{2, 0, 12};
    autoplay::DriveTo drive(*controller, goal, 3);
    // Between the blocks it keeps to the middle street's road.
    float off_the_road = 0;
    const Progress p = autoplay::run(bot, drive, 30, [&] {
        const Vec3 c = car->transform().position();
        if (std::fabs(c.z) < 10) off_the_road = std::max(off_the_road, std::fabs(c.x) - 4);
        return false;
    });
    ASSERT_EQ(p, Progress::Done) << drive.why();
    EXPECT_LT(flat_distance(car->transform().position(), goal), 3.0f);
    EXPECT_LT(std::fabs(controller->speed()), 0.3f) << "stopped there";
    EXPECT_LE(off_the_road, 0) << "it went up the middle street";
    EXPECT_LT(engine.time(), 20);
    const auto& route = drive.route();
    ASSERT_GE(route.size(), 4u);
    EXPECT_NEAR(route[1].z, -17, 0.1f) << "on along the eastbound lane of the south street";
    EXPECT_NEAR(route[route.size() - 2].x, 2, 0.1f) << "off the northbound lane of the middle street";
}

TEST_F(Roads, NobodyAtTheWheelDrivesNothing) {
    run([&](Scene& s) { build_roads(s); });
    auto* controller = car->get_component<uw::CarController>();
    controller->set_player_control(false);
    autoplay::DriveTo drive(*controller, {2, 0, 12}, 3);
    EXPECT_EQ(autoplay::run(bot, drive, 5), Progress::Failed);
    EXPECT_EQ(drive.why(), "nobody is at the wheel of Car");
}

TEST_F(Roads, AMotorbikeIsRiddenAlongTheLanesRoundTheCornerToAPoint) {
    GameObject* bike = nullptr;
    run([&](Scene& s) {
        build_roads(s);
        car->set_active(false);
        bike = &s.create_object("Bike");
        bike->transform().set_position({-20, 0, -17});
        bike->transform().set_euler_angles({0, 90, 0});
        auto& body = bike->add_component<uw::Rigidbody>();
        body.mass = 200;
        body.use_gravity = false;
        auto& shell = bike->add_component<uw::BoxCollider>();
        shell.size = {0.7f, 1.2f, 2.0f};
        shell.center = {0, 0.65f, 0};
        bike->add_component<uw::MotorbikeController>();
    });
    auto* rider = bike->get_component<uw::MotorbikeController>();
    autoplay::DriveTo ride(*rider, {2, 0, 12}, 3);
    EXPECT_EQ(autoplay::run(bot, ride, 5), Progress::Failed) << "nobody rides it yet";
    EXPECT_EQ(ride.why(), "nobody is at the wheel of Bike");

    rider->set_enabled(true);  // the rider on it
    EXPECT_EQ(autoplay::ridden_vehicle(*engine.active_scene()), bike);
    autoplay::DriveTo there(*rider, {2, 0, 12}, 3);
    float off_the_road = 0;
    const Progress p = autoplay::run(bot, there, 30, [&] {
        const Vec3 b = bike->transform().position();
        if (std::fabs(b.z) < 10) off_the_road = std::max(off_the_road, std::fabs(b.x) - 4);
        return false;
    });
    ASSERT_EQ(p, Progress::Done) << there.why();
    EXPECT_EQ(there.what(), "ride Bike to (2, 12)");
    EXPECT_LT(flat_distance(bike->transform().position(), {2, 0, 12}), 3.0f);
    EXPECT_LT(std::fabs(rider->speed()), 0.3f) << "stopped there";
    EXPECT_LE(off_the_road, 0) << "it went up the middle street";
    EXPECT_NEAR(there.route()[1].z, -17, 0.1f) << "on along the eastbound lane of the south street";
}

// The vehicles' own street: the player at a car's door, a motorbike
// across the road, the HUD's enter and exit buttons.
class VehicleButtons : public uw::testing::GameTest {
public:
    autoplay::Bot bot{engine};

    VehicleButtons() {
        engine.set_frame_time(autoplay::kFrameTime);
        register_content(engine);
        engine.load_scene(kVehicleStreetScene);
        engine.run_frames(3);
        // Down the road from the car, to walk up to it.
        find("Players/Player1/Character").transform().set_position({-8, 0, 4});
        engine.run_frames(2);
    }
    GameObject& find(const std::string& path) { return *engine.active_scene()->find_path(path); }
    bool on_foot() { return find("Players/Player1/Character").active_in_hierarchy(); }
};

TEST_F(VehicleButtons, GettingInAndOutOfACarAndAMotorbike) {
    GameObject& car = find("Car");
    GameObject& bike = find("Bike");
    autoplay::GetOut nowhere;
    EXPECT_EQ(autoplay::run(bot, nowhere, 2), Progress::Failed);
    EXPECT_EQ(nowhere.why(), "the player is at no vehicle's wheel");

    autoplay::GetIn into_car(car);
    ASSERT_EQ(autoplay::run(bot, into_car, 10), Progress::Done) << into_car.why();
    EXPECT_GT(engine.time(), 1.5) << "walked up to it";
    EXPECT_TRUE(autoplay::at_wheel(car));
    EXPECT_TRUE(GameManager::Instance().car);
    // Straight out again: the car holds the exit button back for its
    // first second, and the bot taps again until it lets go.
    const double in_at = engine.time();
    autoplay::GetOut out_of_car;
    ASSERT_EQ(autoplay::run(bot, out_of_car, 10), Progress::Done) << out_of_car.why();
    EXPECT_EQ(out_of_car.what(), "get out of Car");
    EXPECT_GT(engine.time() - in_at, 1.0);
    EXPECT_TRUE(on_foot());
    EXPECT_FALSE(autoplay::at_wheel(car));

    // Round the car (the street has no navigation mesh to find the way)
    // and up to the motorbike, on foot, and onto it.
    autoplay::WalkTo round({-1, 0, 4}, 0.5f);
    ASSERT_EQ(autoplay::run(bot, round, 10), Progress::Done) << round.why();
    autoplay::GetIn onto_bike(bike);
    ASSERT_EQ(autoplay::run(bot, onto_bike, 20), Progress::Done) << onto_bike.why();
    EXPECT_TRUE(GameManager::Instance().bike);
    EXPECT_EQ(autoplay::ridden_vehicle(*engine.active_scene()), &bike);
    autoplay::DriveTo ride(*bike.get_component<uw::MotorbikeController>(), {10, 0, 40}, 3);
    ASSERT_EQ(autoplay::run(bot, ride, 30), Progress::Done) << ride.why();
    autoplay::GetOut off_bike;
    ASSERT_EQ(autoplay::run(bot, off_bike, 10), Progress::Done) << off_bike.why();
    EXPECT_FALSE(GameManager::Instance().bike);
    EXPECT_TRUE(on_foot());
    EXPECT_LT(flat_distance(find("Players/Player1/Character").transform().position(), {10, 0, 40}), 5.0f)
        << "off where it rode to";

    autoplay::GetIn into_ground(find("Ground"));
    EXPECT_EQ(autoplay::run(bot, into_ground, 2), Progress::Failed);
    EXPECT_EQ(into_ground.why(), "Ground is neither a car nor a motorbike");
}

// A story dialog as the game's panels are: its typed line and its Next.
class Story : public uw::testing::GameTest {
public:
    autoplay::Bot bot{engine};
    myDialogSystem* dialog = nullptr;

    Story() { engine.set_frame_time(autoplay::kFrameTime); }

    void build(const std::string& name) {
        run([&](Scene& s) {
            GameObject& canvas = s.create_object("Canvas");
            canvas.add_component<uw::Canvas>();
            GameObject& panel = s.create_object(name, &canvas);
            dialog = &panel.add_component<myDialogSystem>();
            dialog->DialogText = s.create_object("Text", &panel).add_component<uw::Text>();
            dialog->dialogStories = {
                stories{{"Alpha: the car waits.", "Bravo: the boss is in.", "Charlie."}}};
            s.create_object("Next", &panel)
                .add_component<uw::Button>()
                .bind(panel, "myDialogSystem", "btnNext");
            panel.set_active(false);
        });
    }
    void open() {
        dialog->game_object().set_active(true);
        dialog->StoryToShow(0);
    }
};

TEST_F(Story, AStoryIsReadLineByLineUntilItsPanelCloses) {
    build("StoryDialog");
    autoplay::ReadStory early;
    EXPECT_EQ(autoplay::run(bot, early, 1), Progress::Failed);
    EXPECT_EQ(early.why(), "out of time after 1 s, no story dialog came on show");

    open();
    // Every line starts to show before its Next is touched.
    std::string seen;
    autoplay::ReadStory read;
    ASSERT_EQ(autoplay::run(bot, read, 20,
                            [&] {
                                const std::string& line = dialog->DialogText->text;
                                if (!line.empty() && seen.find(line[0]) == std::string::npos) seen += line[0];
                                return false;
                            }),
              Progress::Done)
        << read.why();
    EXPECT_EQ(seen, "ABC");
    int ended = 0;
    for (const std::string& line : log_texts()) ended += line.rfind("storylineDialogEnd", 0) == 0 ? 1 : 0;
    EXPECT_EQ(ended, 1) << "the end of the story went out once";
    EXPECT_EQ(read.what(), "read the story of StoryDialog");
    EXPECT_FALSE(dialog->game_object().active_in_hierarchy()) << "done once the panel has closed";
}

TEST_F(Story, TheDialogThatStopsTheGameIsReadAsWell) {
    build(myDialogSystem::kPausingPanel);
    open();
    engine.run_frames(30);
    ASSERT_EQ(engine.time_scale(), 0) << "the panel stopped the game";
    autoplay::ReadStory read;
    ASSERT_EQ(autoplay::run(bot, read, 20), Progress::Done) << read.why();
    EXPECT_EQ(engine.time_scale(), 1);
}

}  // namespace

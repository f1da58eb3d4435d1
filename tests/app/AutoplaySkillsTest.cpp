// The bot's skills on a small street of their own: walking round a block
// to a point, turning and shooting a target down with the real pistol,
// driving a car along the lanes round a corner. The bot acts through the
// stick and the buttons alone; the tests read where things end up.

#include "app/AutoplaySkills.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Autoplay.h"
#include "app/PlayerInput.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/FollowCamera.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "platform/view/Camera.h"
#include "support/EngineFixture.h"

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

}  // namespace

// The car package: driving on a physics body, the engine start-up, the
// chase camera and its views, the camera configuration, the dashboard.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/packages/car/CarCamera.h"
#include "platform/packages/car/CarCameraConfig.h"
#include "platform/packages/car/CarCameraManager.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/car/CarDashboard.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/ContactListener.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"

namespace uw::testing {
namespace {

// Writes down every collision its object hears.
class CollisionNotes : public Component, public ContactListener {
    UW_COMPONENT(CollisionNotes)
public:
    std::vector<std::string> hits;
    // Records the other object's name when a contact begins, so a touch that lasts adds one entry,
    // not one per step.
    void on_collision_enter(const Collision& c) override { hits.push_back(c.collider->game_object().name()); }
};
UW_DESCRIBE(CollisionNotes, Component) {}

// Heading in degrees about the up axis: 0 along +z, 90 along +x, within -180 to 180. It jumps by
// 360 where a turn passes straight back along -z, so the difference of two headings may need
// unwrapping.
float yaw_of(const Transform& t) { return std::atan2(t.forward().x, t.forward().z) * kRadToDeg; }

class CarTest : public EngineTest {
public:
    // These three point into the scene last built. build() sets them anew; a test that calls run()
    // itself has to set the ones it uses.
    GameObject* car_object = nullptr;
    CarController* car = nullptr;
    Rigidbody* body = nullptr;

    // One frame lasts exactly one fixed step, so a count of frames is also a count of physics
    // steps and seconds() can turn a time into frames.
    CarTest() { engine.set_frame_time(Engine::fixed_delta_time()); }

    // The box is 1 m thick and centred at -0.5, so its top face lies at y = 0, the height at which
    // the cars are placed.
    static void ground(Scene& s) {
        auto& g = s.create_object("Ground");
        g.transform().set_position({0, -0.5f, 0});
        g.add_component<BoxCollider>().size = {1000, 1, 1000};
    }
    // The collider is 1.4 m high with its centre at 0.7, so the object's origin is at its
    // underside and y = 0 means standing on the ground. Its length of 4.2 puts the nose 2.1 m
    // ahead of the origin, a figure the wall test uses.
    GameObject& make_car(Scene& s, const std::string& name, Vec3 at) {
        GameObject& o = s.create_object(name);
        o.transform().set_position(at);
        o.add_component<Rigidbody>().mass = 1200;
        auto& box = o.add_component<BoxCollider>();
        box.size = {1.8f, 1.4f, 4.2f};
        box.center = {0, 0.7f, 0};
        o.add_component<CarController>();
        return o;
    }
    // Leaves the car started after one step. A test that must change the car before its start,
    // such as clearing run_engine_at_start, calls run() itself instead.
    void build(const std::function<void(Scene&)>& more = {}) {
        run([&](Scene& s) {
            ground(s);
            car_object = &make_car(s, "Car", {0, 0, 0});
            // Runs after car_object is set, so the callback may refer to the car, as
            // build_with_camera() does.
            if (more) more(s);
        });
        car = car_object->get_component<CarController>();
        body = car_object->get_component<Rigidbody>();
        engine.step();  // started: the engine runs from here
    }
    Input& input() { return engine.service<Input>(); }
    void seconds(double s) {
        // Rounded because a quotient that should be whole can come out just below it, and a bare
        // cast would then lose a frame.
        engine.run_frames(static_cast<int>(std::lround(s / Engine::fixed_delta_time())));
    }
    Vec3 where() const { return car_object->transform().position(); }
};

TEST_F(CarTest, AcceleratesTurnsAndBrakes) {
    build();
    input().set_axis(Input::kVertical, 1);
    seconds(3);
    const float fast = car->speed();
    // Three seconds at 6 m/s² give 18 m/s at best; the lower bound leaves room for losses on the
    // way.
    EXPECT_GT(fast, 14);
    EXPECT_LT(fast, 18.1f) << "no more than 6 m/s² for 3 s";
    EXPECT_GT(where().z, 20);
    EXPECT_NEAR(where().x, 0, 1e-3f) << "straight ahead without steering";
    EXPECT_NEAR(where().y, 0, 0.02f) << "it rests on the ground, not in it";
    // Five even gears up to 25 m/s are 5 m/s wide, so fourth fits a speed between 15 and 20.
    EXPECT_EQ(car->gear(), "4");

    input().set_axis(Input::kHorizontal, 1);
    seconds(1);
    EXPECT_GT(yaw_of(car_object->transform()), 10) << "right steering turns it right";
    EXPECT_GT(where().x, 0.5f);
    // Steering is let go before braking because the stopping distance below is measured point to
    // point, and a curved path would make it come out short.
    input().set_axis(Input::kHorizontal, 0);

    // Back on the pedals: it stops in about v² / 2b, then reverses.
    input().set_axis(Input::kVertical, -1);
    const Vec3 from = where();
    const float v0 = car->speed();
    int frames = 0;
    // The frame limit turns a car that does not stop into a failed check rather than an endless
    // loop. A speed below zero also ends it, since the held pedal goes on into reverse.
    while (car->speed() > 0.05f && frames < 500) {
        engine.step();
        ++frames;
    }
    // From 15 m/s, for example, this allows 1.25 s plus 0.1 s of slack, and the distance checked
    // next would be 225 / 24, about 9.4 m.
    EXPECT_LE(frames * Engine::fixed_delta_time(), v0 / 12 + 0.1) << "braking at 12 m/s²";
    EXPECT_NEAR(distance(from, where()), v0 * v0 / 24, 1.5f);
    // The axis is still at -1: the input that braked the car now drives it backwards.
    seconds(1);
    EXPECT_LT(car->speed(), -2) << "held back at a standstill, it reverses";
    EXPECT_EQ(car->gear(), "R");

    input().set_axis(Input::kVertical, 1);
    // Reaching 25 m/s from rest takes a little over 4 s at 6 m/s². The remaining time covers
    // undoing the reverse and shows that the speed stays at the limit.
    seconds(12);
    EXPECT_NEAR(car->speed(), car->max_speed, 1e-3f) << "held to its top speed";
}

TEST_F(CarTest, SteersLessTheFasterItGoes) {
    build();
    // The turning radius at a crawl and at top speed, full lock each time.
    input().set_axis(Input::kHorizontal, 1);
    seconds(0.5);  // the wheel reaches full lock
    // Gets the radius from the arc driven and the angle turned in the same time. It carries on
    // from wherever the last call left the car, so only the change of heading counts.
    auto radius_at = [&](float speed) {
        // Held at that speed: the controller takes the body's speed as its own.
        auto drive = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                // Written again before each step, along the new heading, so that neither coasting
                // down nor the turn itself changes the speed being measured.
                body->velocity = car_object->transform().forward() * speed;
                engine.step();
            }
        };
        // A few frames at the new speed let the steering settle before the first heading is read.
        drive(5);
        const float yaw0 = yaw_of(car_object->transform());
        drive(25);
        float turned = yaw_of(car_object->transform()) - yaw0;
        // A right turn raises the heading, so a negative difference means it passed 180: from 170
        // to -170 gives -340, which becomes 20.
        if (turned < 0) turned += 360;
        // The 25 frames measured last 0.5 s, so speed * 0.5 is the arc length, and arc divided by
        // angle in radians is the radius.
        return speed * 0.5f / (turned * kDegToRad);
    };
    const float slow = radius_at(5), fast = radius_at(25);
    // At a fifth of top speed the lock is a fifth of the way from 35° to 8°.
    EXPECT_NEAR(slow, 2.6f / std::tan((35 * 0.8f + 8 * 0.2f) * kDegToRad), 0.3f);
    // The lock is 29.6° at 5 m/s and 8° at 25 m/s. 2.6 / tan gives about 4.6 m and 18.5 m, a ratio
    // just above 4, so this bound is tight.
    EXPECT_GT(fast, 4 * slow) << "slow " << slow << " fast " << fast;
}

TEST_F(CarTest, MovesOnlyWithTheEngineRunningAndPlayerControlOn) {
    struct Case {
        bool engine_on, control_on, moves;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false},
                         Case{false, false, false}}) {
        // A fresh scene per case puts the car back at the origin, from which the distance is
        // measured.
        build();
        // Both switches are set after build(), because the start has already set the engine
        // running by then.
        car->set_engine_running(c.engine_on);
        car->set_player_control(c.control_on);
        input().set_axis(Input::kVertical, 1);
        input().set_axis(Input::kHorizontal, 1);
        seconds(2);
        // Free to drive, the car covers several metres in 2 s, so 1 m separates moving from
        // standing clearly.
        EXPECT_EQ(distance(where(), Vec3{0, 0, 0}) > 1, c.moves)
            << "engine " << c.engine_on << " control " << c.control_on << " at " << to_text(where());
        if (!c.moves) {
            // Steering is held too, so this catches a car that turns on the spot.
            EXPECT_NEAR(yaw_of(car_object->transform()), 0, 1e-3f);
        }
    }
}

TEST_F(CarTest, SwitchedOffWhileDrivingItStandsStillAtOnce) {
    build();
    input().set_axis(Input::kVertical, 1);
    seconds(2);
    ASSERT_GT(car->speed(), 5);
    car->set_player_control(false);
    // Two frames let the controller act on the switch before the resting place is noted.
    seconds(0.04);
    const Vec3 here = where();
    seconds(1);
    EXPECT_NEAR(distance(here, where()), 0, 1e-3f);
    // Compared exactly: the speed is set to zero, not left to fade towards it.
    EXPECT_EQ(car->speed(), 0);
}

TEST_F(CarTest, StartEngineRunsTheEngineAfterAShortStartUp) {
    run([&](Scene& s) {
        ground(s);
        car_object = &make_car(s, "Car", {0, 0, 0});
        // Cleared inside the scene callback, before the component starts; later would be too late
        // to keep the engine off.
        car_object->get_component<CarController>()->run_engine_at_start = false;
    });
    car = car_object->get_component<CarController>();
    // The pedal is held from the beginning, so the position checks would show any movement before
    // the engine runs.
    input().set_axis(Input::kVertical, 1);
    seconds(0.5);
    EXPECT_FALSE(car->engine_running());
    EXPECT_NEAR(where().z, 0, 1e-3f);

    EXPECT_TRUE(engine.send_message(*car_object, "StartEngine", true));
    EXPECT_TRUE(car->engine_starting());
    EXPECT_FALSE(car->engine_running());
    seconds(0.5);
    EXPECT_FALSE(car->engine_running()) << "still starting";
    // At the next check 0.9 s have passed since the first press but 0.4 s since this one. As 0.5 s
    // was just seen to be too short, a press that restarted the start-up would fail there.
    engine.send_message(*car_object, "StartEngine", true);  // a second press changes nothing
    EXPECT_NEAR(where().z, 0, 1e-3f);
    seconds(0.4);
    EXPECT_TRUE(car->engine_running());
    EXPECT_FALSE(car->engine_starting());
    seconds(1);
    EXPECT_GT(where().z, 1) << "it drives once the engine runs";
    EXPECT_EQ(engine.log().error_count(), 0u);
}

TEST_F(CarTest, SwitchingTheEngineOffEndsAStartUpUnderWay) {
    run([&](Scene& s) {
        ground(s);
        car_object = &make_car(s, "Car", {0, 0, 0});
        car_object->get_component<CarController>()->run_engine_at_start = false;
    });
    car = car_object->get_component<CarController>();
    engine.send_message(*car_object, "StartEngine", true);
    // Still inside the start-up, which the test above shows to take more than 0.5 s.
    seconds(0.4);
    car->set_engine_running(false);
    EXPECT_FALSE(car->engine_starting());
    seconds(2);
    EXPECT_FALSE(car->engine_running()) << "the start-up must not switch it back on";

    // Cut off with its object, a start-up leaves no trace either.
    engine.send_message(*car_object, "StartEngine", true);
    // No frame passes between off and on, so the deactivation itself has to clear the start-up. A
    // leftover flag would make the next request look like a second press.
    car_object->set_active(false);
    car_object->set_active(true);
    EXPECT_FALSE(car->engine_starting());
    engine.send_message(*car_object, "StartEngine", true);
    seconds(1);
    EXPECT_TRUE(car->engine_running()) << "a new start-up is not refused";
}

TEST_F(CarTest, RunsIntoCharactersAndWallsAsACollision) {
    GameObject* walker = nullptr;
    GameObject* wall = nullptr;
    build([&](Scene& s) {
        walker = &s.create_object("Walker");
        walker->transform().set_position({0, 0, 15});
        walker->add_component<CharacterController>();
        walker->add_component<CollisionNotes>();
        wall = &s.create_object("Wall");
        // The wall spans x from 4 to 8, clear of the car's 0.9 m half width while it drives along
        // x = 0, and its near face is at z = 39.5.
        wall->transform().set_position({6, 1.5f, 40});
        wall->add_component<BoxCollider>().size = {4, 3, 1};
    });
    car_object->add_component<CollisionNotes>();
    input().set_axis(Input::kVertical, 1);
    // Long enough to pass z = 15 on an open road, so stopping short of it is the walker's doing.
    seconds(3);
    auto* car_notes = car_object->get_component<CollisionNotes>();
    EXPECT_EQ(walker->get_component<CollisionNotes>()->hits, std::vector<std::string>{"Car"});
    // Counted by name, so that contacts with other objects, such as the ground, do not matter
    // here.
    EXPECT_EQ(std::count(car_notes->hits.begin(), car_notes->hits.end(), "Walker"), 1);
    EXPECT_LT(where().z, 15) << "a character stops a car; it does not drive through";

    // Round the walker and into the wall at speed: stopped at its face.
    walker->set_active(false);
    // Lines the car up with the middle of the wall. The pedal is still down, so it sets off again
    // from rest.
    car_object->transform().set_position({6, 0, 0});
    body->velocity = {};
    // 4 s at 6 m/s² would carry it up to 48 m, well past the 37.4 m at which its nose meets the
    // wall.
    seconds(4);
    EXPECT_EQ(std::count(car_notes->hits.begin(), car_notes->hits.end(), "Wall"), 1);
    EXPECT_LT(where().z + 2.1f, 39.5f + 0.05f) << "its nose at the wall, not through it";
    EXPECT_GT(where().z, 35);
    EXPECT_NEAR(car->speed(), 0, 0.5f);
}

TEST_F(CarTest, AFrozenCarIsLeftWhereItIs) {
    build();
    input().set_axis(Input::kVertical, 1);
    seconds(1);
    // Frozen while moving with the pedal down, so both the speed it had and the drive have to be
    // dropped.
    body->is_kinematic = true;
    const Vec3 here = where();
    seconds(1);
    EXPECT_EQ(where(), here);
    EXPECT_EQ(car->speed(), 0);
}

// ---- cameras

class CarCameraTest : public CarTest {
public:
    GameObject* cam_object = nullptr;
    CarCamera* chase = nullptr;
    CarCameraManager* manager = nullptr;

    // The manager sits on the same object as the chase camera whose offset it changes, and the
    // callback relies on build() having set car_object first.
    void build_with_camera() {
        build([&](Scene& s) {
            cam_object = &s.create_object("CarCamera");
            cam_object->add_component<CarCamera>().car = car_object;
            cam_object->add_component<CarCameraManager>();
        });
        chase = cam_object->get_component<CarCamera>();
        manager = cam_object->get_component<CarCameraManager>();
    }
    // Turns the offset by the car's heading alone, so a pitch or roll of the body does not move
    // the expected place. At a heading of 90, {0, 2.2, -6.5} becomes {-6.5, 2.2, 0}.
    Vec3 behind(Vec3 offset) const {
        const Transform& t = car_object->transform();
        return t.position() + Quat::from_euler(0, yaw_of(t), 0) * offset;
    }
};

TEST_F(CarCameraTest, FollowsBehindAndAboveAndCatchesUpSmoothly) {
    build_with_camera();
    engine.step();
    EXPECT_TRUE(near(cam_object->transform().position(), behind({0, 2.2f, -6.5f}), 1e-3f));
    // The camera aims at a point 1 m above the car's origin.
    const Vec3 to_car =
        (car_object->transform().position() + Vec3{0, 1, 0}) - cam_object->transform().position();
    EXPECT_GT(dot(cam_object->transform().forward(), to_car.normalized()), 0.999f) << "it looks at the car";

    // The car swings round: the camera follows behind it, not at once.
    car_object->transform().set_euler_angles({0, 90, 0});
    engine.step();
    const Vec3 want = behind({0, 2.2f, -6.5f});
    // The old and new places are about 9.2 m apart, so more than 3 m must still be left after one
    // frame.
    EXPECT_GT(distance(cam_object->transform().position(), want), 3) << "no jump on a turn";
    // No pedal is pressed, so the car stays put and the place worked out above remains the goal.
    seconds(3);
    EXPECT_TRUE(near(cam_object->transform().position(), want, 0.05f))
        << to_text(cam_object->transform().position()) << " wanted " << to_text(want);

    // Following another car is a cut, not a sweep across the town.
    GameObject& other = make_car(*engine.active_scene(), "Other", {100, 0, 100});
    chase->car = &other;
    engine.step();
    // The new car faces +z at z = 100, which puts the camera at 100 - 6.5 = 93.5 after a single
    // frame.
    EXPECT_TRUE(near(cam_object->transform().position(), Vec3{100, 2.2f, 93.5f}, 0.05f));
}

TEST_F(CarCameraTest, ChangeViewCyclesAndRestartsAtTheFirstView) {
    build_with_camera();
    struct Case {
        size_t views;
        int32_t before, after;
    };
    // An index outside the list, negative or too large, leads to view 0, as does an empty list.
    // The largest int32_t is there because adding 1 before the range check would overflow.
    for (const Case c :
         {Case{5, 0, 1}, Case{5, 3, 4}, Case{5, 4, 0}, Case{5, 10, 0}, Case{5, 5, 0}, Case{5, -3, 0},
          Case{5, std::numeric_limits<int32_t>::max(), 0}, Case{1, 0, 0}, Case{0, 2, 0}, Case{3, 1, 2}}) {
        manager->views.resize(c.views);
        manager->current_view = c.before;
        manager->change_view();
        EXPECT_EQ(manager->current_view, c.after) << c.views << " views, from " << c.before;
    }

    // The view changes the chase camera at once, and by name from a button.
    manager->views = CarCameraManager().views;
    manager->current_view = 2;
    EXPECT_EQ(engine.call_operation(*manager, "ChangeView", {}, nullptr, false), "");
    EXPECT_EQ(manager->current_view, 3);
    // Checked before the step: the offset changes in the call itself, and the camera moves in the
    // next frame.
    EXPECT_EQ(chase->offset, manager->views[3].offset);
    engine.step();
    EXPECT_TRUE(near(cam_object->transform().position(), behind(manager->views[3].offset), 1e-3f));
}

TEST_F(CarCameraTest, ACarsCameraConfigurationCountsOnlyWhileEnabled) {
    build_with_camera();
    auto& config = car_object->add_component<CarCameraConfig>();
    config.distance_scale = 2;
    config.height_offset = 1;
    engine.step();
    // The scale applies to height and distance and the height offset is added afterwards: 2.2 * 2
    // + 1 = 5.4 and 6.5 * 2 = 13.
    EXPECT_TRUE(near(cam_object->transform().position(), behind({0, 5.4f, -13}), 1e-3f));
    config.set_enabled(false);
    engine.step();
    EXPECT_TRUE(near(cam_object->transform().position(), behind({0, 2.2f, -6.5f}), 1e-3f));
}

TEST_F(CarTest, TheDashboardShowsTheDrivenCarsSpeedAndGear) {
    GameObject* other = nullptr;
    Text* speed = nullptr;
    Text* gear = nullptr;
    build([&](Scene& s) {
        other = &make_car(s, "Parked", {10, 0, 0});
        auto& panel = s.create_object("Dashboard");
        speed = &s.create_object("Speed", &panel).add_component<Text>();
        gear = &s.create_object("Gear", &panel).add_component<Text>();
        auto& dash = panel.add_component<CarDashboard>();
        dash.speed_text = speed;
        dash.gear_text = gear;
    });
    auto* parked = other->get_component<CarController>();
    // Leaves one car under player control, which is how the dashboard tells whose values to show.
    parked->set_player_control(false);
    car->set_engine_running(false);
    seconds(0.1);
    EXPECT_EQ(speed->text, "0");
    EXPECT_EQ(gear->text, "N");

    car->set_engine_running(true);
    input().set_axis(Input::kVertical, 1);
    seconds(2);
    // 3.6 turns m/s into km/h, rounded to the nearest whole number: 12 m/s shows as 43.
    EXPECT_EQ(speed->text, std::to_string(std::lround(car->speed() * 3.6f)));
    EXPECT_EQ(gear->text, car->gear());
    EXPECT_EQ(gear->text, "3") << "about 12 m/s of 25, in five gears";

    // The driver changes cars: the dashboard goes with them.
    car->set_player_control(false);
    parked->set_player_control(true);
    seconds(0.1);
    EXPECT_EQ(speed->text, std::to_string(std::lround(parked->speed() * 3.6f)));
    EXPECT_EQ(CarDashboard::find(*engine.active_scene()),
              speed->game_object().parent()->get_component<CarDashboard>());
}

}  // namespace
}  // namespace uw::testing

// The city's own car and motorbike driven as a player drives them, on the
// mission scene's streets: along a wall, into a building's corner, round a
// turn at speed, with the handbrake, on a short touch of the steering, in
// reverse and at a walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "content/Content.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/drive/DriveController.h"
#include "platform/input/Input.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "support/GameFixture.h"

namespace {

using uw::GameObject;
using uw::Vec3;

constexpr float kGravity = 9.81f;
constexpr float kKmh = 1 / 3.6f;  // metres per second

// The building south-west of the middle crossing (Block23): its east face
// runs along the street x = 0 from z = 6 to z = 34, its south face along
// the street z = 0.
constexpr float kEastFace = -6;
constexpr float kSouthFace = 6;

class CityDriving : public uw::testing::GameTest {
protected:
    CityDriving() {
        register_content(engine);
        engine.set_frame_time(uw::Engine::fixed_delta_time());
    }
    ~CityDriving() override { LevelManager::Instance.reset(); }

    struct Ride {
        GameObject* object = nullptr;
        uw::DriveController* controller = nullptr;
        uw::Rigidbody* body = nullptr;
        float half_width = 0, half_length = 0;
        std::string right_button;

        float heading() const {
            const Vec3 f = object->transform().forward();
            return std::atan2(f.x, f.z) * uw::kRadToDeg;
        }
        Vec3 at() const { return object->transform().position(); }
        float speed() const { return std::hypot(body->velocity.x, body->velocity.z); }
    };

    // A fresh mission scene (mission 2, played far off, no traffic) and
    // the city's vehicle `name` under the player's control, standing at
    // `at` facing `heading` and going `speed` metres per second.
    Ride drive(const std::string& name, Vec3 at, float heading, float speed) {
        reinstall_game();
        LevelManager::Instance.reset();
        hold(0, 0);
        GameManager::Instance().CurrentLevel = 2;
        Preferences::Instance().set_CurrentPlayer(1);
        engine.load_scene(4);
        engine.step();
        engine.run_for(0.7);
        find("Canvas/WholeInstruction/Mission2/Close").get_component<uw::Button>()->click();
        engine.step();
        find("Players/Camera/TrafficSpawner").set_active(false);
        for (GameObject* car : find("City/Traffic").children()) car->set_active(false);

        Ride r;
        r.object = &find("Vehicles/" + name);
        r.body = r.object->get_component<uw::Rigidbody>();
        if (auto* car = r.object->get_component<uw::CarController>()) {
            car->set_player_control(true);
            car->set_engine_running(true);
            r.controller = car;
            r.half_width = 0.9f;
            r.half_length = 2.1f;
        } else {
            auto* bike = r.object->get_component<uw::MotorbikeController>();
            bike->set_enabled(true);
            r.controller = bike;
            r.half_width = 0.35f;
            r.half_length = 1.0f;
        }
        r.right_button = r.controller->right_button;
        r.object->transform().set_position(at);
        r.object->transform().set_euler_angles({0, heading, 0});
        r.body->velocity = r.object->transform().forward() * speed;
        return r;
    }
    GameObject& find(const std::string& path) {
        GameObject* o = engine.active_scene()->find_path(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    uw::Input& input() { return engine.service<uw::Input>(); }
    void hold(float steer, float throttle) {
        input().set_axis(uw::Input::kHorizontal, steer);
        input().set_axis(uw::Input::kVertical, throttle);
    }
    void seconds(double s) { engine.run_for(s); }
    // Steps until the vehicle touches `solid`; false if it did not within
    // `limit` seconds.
    bool until_touching(const Ride& r, const GameObject& solid, double limit = 3) {
        for (double t = 0; t < limit; t += uw::Engine::fixed_delta_time()) {
            if (gap(r, solid) < 0.02f) return true;
            engine.step();
        }
        return false;
    }
    Ride at_the_wall(const std::string& name, float angle);
    GameObject& block() { return find("City/Buildings/Block23"); }
    // How far the vehicle's solid body is from `solid`'s (negative: into it).
    static float gap(const Ride& r, const GameObject& solid) {
        const uw::geom::Shape wall = solid.get_component<uw::Collider>()->world_shape();
        float nearest = 1e9f;
        for (const uw::Collider* c : r.object->get_components_in_children<uw::Collider>()) {
            if (c->is_trigger) continue;
            uw::geom::Contact ct;
            if (uw::geom::contact(c->world_shape(), wall, 5, ct)) nearest = std::min(nearest, -ct.depth);
        }
        return nearest;
    }
};

// The nose into the building's east face at `angle` degrees and 40 km/h,
// its front corner a metre off it, the throttle held.
CityDriving::Ride CityDriving::at_the_wall(const std::string& name, float angle) {
    const bool car = name == "Car";
    const float half_width = car ? 0.9f : 0.35f, half_length = car ? 2.1f : 1.0f;
    const float s = std::sin(angle * uw::kDegToRad), c = std::cos(angle * uw::kDegToRad);
    Ride r = drive(name, {kEastFace + 1 + half_length * s + half_width * c, 0, 12}, -angle, 40 * kKmh);
    hold(0, 1);
    return r;
}

TEST_F(CityDriving, AlongAWallItSlidesOnAndSteeringAwayFreesIt) {
    const struct {
        const char* vehicle;
        float angle;      // degrees between its heading and the wall
        float kept;       // of its 40 km/h, a second after the touch
        double freed_in;  // seconds of steering away
    } cases[] = {
        {"Car", 15, 0.7f, 1},  {"Car", 30, 0.5f, 1},  {"Car", 45, 0.3f, 1},
        {"Bike", 15, 0.7f, 1}, {"Bike", 30, 0.5f, 1}, {"Bike", 45, 0.3f, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vehicle) + " at " + std::to_string(int(c.angle)) + " degrees");
        Ride r = at_the_wall(c.vehicle, c.angle);
        ASSERT_TRUE(until_touching(r, block()));
        seconds(1);
        EXPECT_GE(r.speed(), c.kept * 40 * kKmh) << "it slides on along the wall";
        EXPECT_LT(gap(r, block()), 0.1f) << "still along the wall, not bounced off it";
        EXPECT_EQ(r.controller->bumps(), 1) << "the scrape counts once";

        r = at_the_wall(c.vehicle, c.angle);
        ASSERT_TRUE(until_touching(r, block()));
        seconds(0.3);
        hold(1, 1);
        double freed = -1;
        for (double t = 0; t < 2 && freed < 0; t += uw::Engine::fixed_delta_time()) {
            engine.step();
            if (gap(r, block()) > 0.05f) freed = t;
        }
        EXPECT_GE(freed, 0) << "steered away, it leaves the wall";
        EXPECT_LE(freed, c.freed_in);
    }
}

TEST_F(CityDriving, ABuildingsCornerClippedGlancesOffInsteadOfStoppingIt) {
    for (const char* vehicle : {"Car", "Bike"}) {
        SCOPED_TRACE(vehicle);
        const float half_width = std::string(vehicle) == "Car" ? 0.9f : 0.35f;
        // Northward, its left side 0.3 m into the line of the building's
        // east face, toward its south-east corner.
        Ride r = drive(vehicle, {kEastFace - 0.3f + half_width, 0, -2}, 0, 40 * kKmh);
        hold(0, 1);
        ASSERT_TRUE(until_touching(r, block()));
        seconds(1);
        EXPECT_GE(r.speed(), 0.5f * 40 * kKmh);
        EXPECT_GT(r.at().z, kSouthFace + 2) << "past the corner";
        EXPECT_GE(r.at().x - half_width, kEastFace - 0.02f) << "pushed clear of the face";
    }
}

TEST_F(CityDriving, TheTyresHoldAboutOneGSoATurnAtSpeedIsWideAndAHandbrakeTurnSlides) {
    for (const char* vehicle : {"Car", "Bike"}) {
        SCOPED_TRACE(vehicle);
        // Up the northbound lane at 60 km/h, then full lock for a second.
        Ride r = drive(vehicle, {-3.5f, 0, -100}, 0, 60 * kKmh);
        hold(1, 0.05f);
        const Vec3 from = r.at();
        float pull = 0;
        for (int i = 0; i < 50; ++i) {
            engine.step();
            pull =
                std::max(pull, std::fabs(r.controller->speed() * r.controller->turn_rate() * uw::kDegToRad));
        }
        EXPECT_GT(pull, 0.8f * kGravity) << "it turns as hard as the tyres hold";
        EXPECT_LT(pull, 1.15f * kGravity);
        const float radius = distance(from, r.at()) / (r.heading() * uw::kDegToRad);
        EXPECT_GT(radius, 25) << "a turn at 60 km/h is wide, not an 8.5 m hairpin";
        EXPECT_EQ(r.controller->bumps(), 0) << "nothing in its way";
    }

    float turned[2] = {}, slid[2] = {};
    for (const int handbrake : {0, 1}) {
        Ride r = drive("Car", {-3.5f, 0, -100}, 0, 50 * kKmh);
        hold(1, 0);
        if (handbrake) input().press("Handbrake");
        for (int i = 0; i < 40; ++i) {
            engine.step();
            slid[handbrake] = std::max(slid[handbrake], std::fabs(r.controller->slide()));
        }
        turned[handbrake] = r.heading();
    }
    EXPECT_LT(slid[0], 0.5f) << "gripping, it goes where it points";
    EXPECT_GT(slid[1], 3) << "on the handbrake the tail lets go";
    EXPECT_GT(turned[1], 1.3f * turned[0]);
}

TEST_F(CityDriving, ATouchOfTheSteeringIsACorrectionNotATurn) {
    for (const char* vehicle : {"Car", "Bike"})
        for (const float kmh : {30.0f, 40.0f, 50.0f}) {
            SCOPED_TRACE(std::string(vehicle) + " at " + std::to_string(int(kmh)) + " km/h");
            Ride r = drive(vehicle, {-3.5f, 0, -100}, 0, kmh * kKmh);
            // The terminal's key press: the steering held half a second.
            hold(0, 0.05f);
            input().press(r.controller->right_button);
            seconds(0.5);
            input().release(r.controller->right_button);
            seconds(1);
            EXPECT_NEAR(r.controller->turn_rate(), 0, 0.5f) << "the wheel is straight again";
            EXPECT_GE(r.heading(), 13);
            EXPECT_LE(r.heading(), 22);
        }
}

TEST_F(CityDriving, ItSteersInReverseAtAWalkAndWithItsNoseToAWall) {
    {
        SCOPED_TRACE("reversing out of a standstill, steering right");
        Ride r = drive("Car", {-2, 0, -100}, 0, 0);
        hold(1, -1);
        seconds(2);
        EXPECT_LT(r.controller->speed(), -3);
        EXPECT_LT(r.heading(), -45) << "its tail swings right, its nose left";
    }
    {
        SCOPED_TRACE("the motorbike at a walk");
        Ride r = drive("Bike", {-2, 0, -100}, 0, 1.5f);
        hold(1, 0.1f);
        seconds(2);
        EXPECT_GT(r.heading(), 45);
    }
    for (const char* vehicle : {"Car", "Bike"}) {
        SCOPED_TRACE(std::string(vehicle) + " with its nose to the building's south face");
        const float half_length = std::string(vehicle) == "Car" ? 2.1f : 1.0f;
        Ride r = drive(vehicle, {-20, 0, kSouthFace - half_length - 0.1f}, 0, 0);
        hold(1, 1);
        seconds(1);
        EXPECT_GT(r.heading(), 15) << "on the throttle it wheels away";
    }
}

}  // namespace

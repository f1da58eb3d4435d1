// The motorbike package: riding only while enabled, leaning into turns,
// and the camera whose follow target the game's rules choose.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/input/Input.h"
#include "platform/packages/motorbike/MotorbikeCamera.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/motorbike/MotorbikeRules.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "support/EngineFixture.h"

namespace uw::testing {
namespace {

class MotorbikeTest : public EngineTest {
public:
    GameObject* bike_object = nullptr;
    GameObject* pivot = nullptr;
    MotorbikeController* bike = nullptr;

    // One frame is one fixed step, so the times given to seconds() are whole numbers of physics
    // steps.
    MotorbikeTest() { engine.set_frame_time(Engine::fixed_delta_time()); }

    // The model to be leaned is a child object, so rolling it leaves the body and its collider
    // upright. The collider is 1.2 m high and centred at 0.6, which puts its underside at the
    // origin.
    GameObject& make_bike(Scene& s, const std::string& name, Vec3 at) {
        GameObject& o = s.create_object(name);
        o.transform().set_position(at);
        o.add_component<Rigidbody>().mass = 200;
        auto& box = o.add_component<BoxCollider>();
        box.size = {0.7f, 1.2f, 2.0f};
        box.center = {0, 0.6f, 0};
        auto& c = o.add_component<MotorbikeController>();
        c.lean_pivot = &s.create_object("Model", &o);
        return o;
    }
    // Does not enable the bike or step the engine: a test that wants to ride calls
    // set_enabled(true) itself.
    void build(const std::function<void(Scene&)>& more = {}) {
        run([&](Scene& s) {
            auto& g = s.create_object("Ground");
            g.transform().set_position({0, -0.5f, 0});
            g.add_component<BoxCollider>().size = {1000, 1, 1000};
            bike_object = &make_bike(s, "Bike", {0, 0, 0});
            if (more) more(s);
        });
        bike = bike_object->get_component<MotorbikeController>();
        // Read after the scene is built, from the reference that make_bike() stored in the
        // controller.
        pivot = bike->lean_pivot.get();
    }
    Input& input() { return engine.service<Input>(); }
    void seconds(double s) {
        engine.run_frames(static_cast<int>(std::lround(s / Engine::fixed_delta_time())));
    }
    Vec3 where() const { return bike_object->transform().position(); }
};

TEST_F(MotorbikeTest, RidesOnlyWhileEnabledAndStandsStillOtherwise) {
    build();
    // The throttle is held while the bike is disabled, so standing still is not for want of input.
    input().set_axis(Input::kVertical, 1);
    seconds(1);
    EXPECT_FALSE(bike->enabled()) << "nobody rides it until the game says so";
    EXPECT_NEAR(distance(where(), Vec3{}), 0, 1e-3f);

    bike->set_enabled(true);
    seconds(2);
    EXPECT_GT(bike->speed(), 17) << "9 m/s² for 2 s, less a little drag";
    EXPECT_LE(bike->speed(), 18);
    EXPECT_GT(where().z, 15);

    bike->set_enabled(false);
    // One frame for the switch to take effect before the resting place is noted.
    seconds(0.02);
    const Vec3 here = where();
    seconds(1);
    EXPECT_NEAR(distance(here, where()), 0, 1e-3f) << "the rider got off: it stays put";
    EXPECT_EQ(bike->speed(), 0);
}

TEST_F(MotorbikeTest, LeansIntoItsTurnsAsFarAsTheTurnAsks) {
    build();
    bike->set_enabled(true);
    // Full steering without speed: the lean has to come from the turn being ridden, not from the
    // input alone.
    input().set_axis(Input::kHorizontal, 1);
    seconds(1);
    EXPECT_NEAR(bike->lean_angle(), 0, 1e-3f) << "no lean at a standstill";

    input().set_axis(Input::kVertical, 1);
    seconds(1.5);
    // The throttle is released so that the speed no longer climbs and the lean can settle before
    // it is read.
    input().set_axis(Input::kVertical, 0);
    seconds(1.5);  // a steady turn
    const float lean = bike->lean_angle();
    EXPECT_GT(lean, 10);
    EXPECT_LE(lean, bike->max_lean_angle);
    // A lean to the right is a negative roll about z, and the angle is read back within 0 to 360:
    // a lean of 20 shows as 340.
    EXPECT_NEAR(pivot->transform().local_rotation().euler_angles().z, 360 - lean, 0.01f)
        << "the model leans right: rolled toward +x";

    input().set_axis(Input::kHorizontal, -1);
    seconds(1.5);
    EXPECT_LT(bike->lean_angle(), -5) << "and the other way round a left turn";

    bike->set_enabled(false);
    // Checked without a step: disabling the bike stands the model upright within the call itself.
    EXPECT_EQ(bike->lean_angle(), 0);
    EXPECT_TRUE(near(pivot->transform().local_rotation(), Quat::identity()));
}

// Picks the second target when told to, as a game picks by the bike ridden.
class PickTarget : public MotorbikeRules {
public:
    bool second = false;
    int asked = 0;
    // The camera follows first_target, so a rule redirects it by overwriting that field. The
    // change stays in the camera after the call; the counter shows how often the rules are asked.
    void choose_camera_target(MotorbikeCamera& cam) override {
        ++asked;
        if (second) cam.first_target = cam.second_target;
    }
};

TEST_F(MotorbikeTest, TheGamesRulesChooseTheCamerasTargetEachTimeItIsEnabled) {
    // Added before the scene is built, so it is in place when the camera is first enabled. The
    // rulebook takes ownership, and the test keeps a reference to set the choice later.
    auto& pick =
        static_cast<PickTarget&>(engine.service<MotorbikeRulebook>().add(std::make_unique<PickTarget>()));
    GameObject* cam_object = nullptr;
    GameObject* other = nullptr;
    build([&](Scene& s) {
        other = &make_bike(s, "Bike2", {20, 0, 50});
        cam_object = &s.create_object("BikeCamera");
        auto& cam = cam_object->add_component<MotorbikeCamera>();
        cam.first_target = bike_object;
        cam.second_target = other;
        cam.third_target = &s.create_object("Elsewhere");
    });
    engine.step();
    // Asked once on being enabled, not again in each frame.
    EXPECT_EQ(pick.asked, 1);
    EXPECT_TRUE(near(cam_object->transform().position(), Vec3{0, 1.8f, -4.5f}, 1e-3f)) << "behind the first";

    cam_object->set_active(false);
    // Changed while the camera is off, so the choice can come only from the enabling that follows,
    // which is counted before a frame has passed.
    pick.second = true;
    cam_object->set_active(true);
    EXPECT_EQ(pick.asked, 2);
    engine.step();
    auto* cam = cam_object->get_component<MotorbikeCamera>();
    EXPECT_EQ(cam->first_target.get(), other);
    // The second bike stands at z = 50, and 4.5 m behind it is 45.5.
    EXPECT_TRUE(near(cam_object->transform().position(), Vec3{20, 1.8f, 45.5f}, 1e-3f))
        << "cut to the chosen target, not swept there";

    // It follows its target smoothly from there on.
    other->get_component<MotorbikeController>()->set_enabled(true);
    input().set_axis(Input::kVertical, 1);
    seconds(0.5);
    // Taken after the ride, so the distance to it is how far the camera lags. The two bounds
    // demand some lag but not a camera left behind.
    const Vec3 want = cam->wanted_position();
    EXPECT_GT(distance(cam_object->transform().position(), want), 0.1f) << "it trails a bike that speeds off";
    EXPECT_LT(distance(cam_object->transform().position(), want), 3.0f);
}

}  // namespace
}  // namespace uw::testing

// A driver at the wheel in the city, keeping to a route round a corner the
// way a person does, by eye: it looks a few metres down the route and
// steers while the car points off it by more than a couple of degrees,
// lets go once it points along it, and keeps to a town speed. In a window
// the keys are held for as long as the driver holds them. A terminal
// reports a key going down but never going up, so there the driver taps,
// as briskly as a person taps (four times a second), and each tap steers
// for a moment of its own, however soon the driver would have let go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/terminal/Grid.h"
#include "app/terminal/Session.h"
#include "app/window/WindowSession.h"
#include "content/Content.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/packages/car/CarController.h"
#include "platform/ui/Button.h"
#include "profile/GameManager.h"
#include "profile/SceneIndex.h"
#include "profile/TestHooks.h"

namespace {

using uw::Vec3;

constexpr float kLookAhead = 9;    // metres down the route
constexpr float kDeadBand = 2;     // degrees the car may point off it
constexpr float kTownSpeed = 12;   // metres a second
constexpr double kWithin = 20;     // seconds the drive may take
constexpr double kPersonTaps = 4;  // a second, at most

// Out of the market square's yard onto the street at x = 0, north up its
// right-hand lane to the crossing at z = -80 and right into it, east.
const std::vector<Vec3> kRoute = {{12, 0, -108}, {6, 0, -108}, {2, 0, -104},
                                  {2, 0, -86},   {6, 0, -82},  {32, 0, -82}};

float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float off_route(Vec3 p, const std::vector<Vec3>& route) {
    float best = 1e9f;
    for (size_t k = 0; k + 1 < route.size(); ++k) {
        const Vec3 a = route[k], b = route[k + 1];
        const float dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
        const float t =
            std::fmax(0, std::fmin(1, len2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0));
        best = std::fmin(best, std::hypot(p.x - (a.x + dx * t), p.z - (a.z + dz * t)));
    }
    return best;
}

// What the driver's hands do to one screen or the other: a key down or
// up, and time passing.
struct Hands {
    std::function<void(char key, bool down)> key;
    std::function<void(double seconds)> advance;
};

struct Drive {
    bool arrived = false;
    double seconds = 0;
    float worst_off_route = 0;  // metres, once out of the yard
    int bumps = 0;              // times the car lost most of its speed against something
    std::string trace;          // where it was, every half second

    std::string what() const {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s after %.1f s, %.1f m off the route at worst, %d bumps:",
                      arrived ? "arrived" : "not there", seconds, worst_off_route, bumps);
        return buf + trace;
    }
};

class Steering : public ::testing::Test {
protected:
    Steering() { forget_profile_singletons_for_tests(); }
    ~Steering() override { forget_profile_singletons_for_tests(); }

    // Mission 3, the player put beside the square's car and taken to its
    // wheel by its door button.
    static uw::CarController* at_the_wheel(uw::Engine& engine) {
        forget_profile_singletons_for_tests();
        register_content(engine);
        GameManager::Instance().CurrentLevel = 3;
        engine.load_scene(scene_index::kMission);
        engine.run_for(1.5);
        uw::Scene& s = *engine.active_scene();
        if (auto* close = s.find_path("Canvas/WholeInstruction/Mission3/Close"))
            close->get_component<uw::Button>()->click();
        engine.run_for(0.5);
        uw::GameObject* car = s.find_path("Vehicles/Car");
        uw::GameObject* player = s.find_path("Players/Player1/Character");
        if (!car || !player) return nullptr;
        player->transform().set_position(car->transform().position() + Vec3{0, 0, 2.5f});
        engine.run_for(0.3);
        auto* controller = car->get_component<uw::CarController>();
        for (int k = 0; k < 40 && !controller->player_control(); ++k) {
            engine.service<uw::Input>().press("Enter");
            engine.service<uw::Input>().release("Enter");
            engine.run_for(0.25);
        }
        engine.run_for(2.5);  // the fade, and the engine starting
        return controller->player_control() ? controller : nullptr;
    }

    // The driver, looking `looks` times a second.
    static Drive drive(const uw::Engine& engine, const uw::CarController& car, const Hands& hands,
                       double looks) {
        Drive d;
        const uw::GameObject& o = car.game_object();
        const double step = engine.frame_time();
        double next_look = 0;
        float last_speed = 0;
        for (double t = 0; t < kWithin; t += step) {
            const Vec3 p = o.transform().position();
            if (t > 2) d.worst_off_route = std::fmax(d.worst_off_route, off_route(p, kRoute));
            if (std::fmod(t, 0.5) < step) {
                char b[48];
                std::snprintf(b, sizeof b, " (%.1f, %.1f)", p.x, p.z);
                d.trace += b;
            }
            if (flat(p, kRoute.back()) < 3) {
                d.arrived = true;
                d.seconds = t;
                return d;
            }
            if (t >= next_look) {
                next_look = t + 1 / looks;
                // The first point of the route far enough ahead.
                Vec3 aim = kRoute.back();
                for (size_t k = 1; k < kRoute.size(); ++k)
                    if (flat(p, kRoute[k]) > kLookAhead &&
                        off_route(p, {kRoute[k - 1], kRoute[k]}) < kLookAhead &&
                        flat(kRoute[k], kRoute.back()) <= flat(p, kRoute.back())) {
                        aim = kRoute[k];
                        break;
                    }
                const Vec3 f = o.transform().forward();
                float err = (std::atan2(aim.x - p.x, aim.z - p.z) - std::atan2(f.x, f.z)) * 57.2958f;
                while (err > 180) err -= 360;
                while (err < -180) err += 360;
                hands.key('d', err > kDeadBand);
                hands.key('a', err < -kDeadBand);
                hands.key('w', car.speed() < kTownSpeed);
            }
            hands.advance(step);
            const float speed = std::fabs(car.speed());
            if (last_speed > 4 && speed < last_speed * 0.4f) ++d.bumps;
            last_speed = speed;
        }
        d.seconds = kWithin;
        return d;
    }
};

TEST_F(Steering, AHeldKeySteersACarRoundACornerThatTapsInTheTerminalDoNot) {
    Drive held, tapped;
    {
        uw::Engine engine;
        const uw::CarController* car = at_the_wheel(engine);
        ASSERT_NE(car, nullptr);
        window::WindowSession session(engine);
        const auto key_of = [](char c) {
            return c == 'w' ? window::Key::W : c == 'a' ? window::Key::A : window::Key::D;
        };
        held = drive(engine, *car,
                     {[&](char c, bool down) { session.key(key_of(c), down); },
                      [&](double dt) { session.advance(dt); }},
                     20);
    }
    {
        uw::Engine engine;
        const uw::CarController* car = at_the_wheel(engine);
        ASSERT_NE(car, nullptr);
        terminal::Session session(engine);
        terminal::Grid grid(120, 40);
        int frames = 0;
        tapped = drive(engine, *car,
                       {[&](char c, bool down) {
                            if (down) session.key(terminal::KeyPress::of(static_cast<char32_t>(c)));
                        },
                        [&](double dt) {
                            session.advance(dt);
                            // The terminal's screen, at its own rate, from which it knows the car is driven.
                            if (++frames % 2 == 0) session.draw(grid);
                        }},
                       kPersonTaps);
    }
    EXPECT_TRUE(held.arrived) << held.what();
    EXPECT_EQ(held.bumps, 0) << held.what();
    EXPECT_LT(held.worst_off_route, 8) << held.what();
    EXPECT_TRUE(!tapped.arrived || tapped.bumps > 0) << tapped.what();
}

}  // namespace

// Where the player faces, as the window shows it: turned by the keys on
// foot, the body, the camera behind it and the minimap's arrow point the
// same way, and a short tap is a small turn at the keys' rate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/window/UiPainter.h"
#include "app/window/WindowSession.h"
#include "content/Content.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/ui/Button.h"
#include "platform/view/Camera.h"
#include "profile/GameManager.h"
#include "profile/SceneIndex.h"
#include "profile/TestHooks.h"

namespace {

// Degrees clockwise from north (+z), seen from above.
float compass(float x, float north) { return std::atan2(x, north) * 57.29578f; }

float apart(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return std::fabs(d);
}

class Heading : public ::testing::Test {
protected:
    Heading() {
        forget_profile_singletons_for_tests();
        register_content(engine);
        // Mission 9's start, its briefing closed: the player stands facing
        // south with the garage lot's car on its left.
        GameManager::Instance().CurrentLevel = 9;
        engine.load_scene(scene_index::kMission);
        engine.run_for(1.5);
        if (auto* close = engine.active_scene()->find_path("Canvas/WholeInstruction/Mission9/Close"))
            close->get_component<uw::Button>()->click();
        engine.run_for(0.5);
    }
    ~Heading() override { forget_profile_singletons_for_tests(); }

    void frames(int n) {
        for (int k = 0; k < n; ++k) {
            session.look(1280, 720);
            session.advance(engine.frame_time());
        }
    }
    void tap(window::Key k, int held_frames) {
        session.key(k, true);
        frames(held_frames);
        session.key(k, false);
        frames(10);
    }
    const uw::Minimap& map() const {
        const auto* m = engine.active_scene()->find_first<uw::Minimap>();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    static float body(const uw::Minimap& m) {
        const uw::Vec3 f = m.target->transform().forward();
        return compass(f.x, f.z);
    }
    static float camera() {
        const uw::Vec3 f = uw::Camera::main()->transform().forward();
        return compass(f.x, f.z);
    }

    uw::Engine engine;
    window::WindowSession session{engine};
};

TEST_F(Heading, TheMinimapsArrowPointsWhereTheCameraLooks) {
    frames(30);
    for (const auto& [key, held] : {std::pair{window::Key::A, 6}, std::pair{window::Key::A, 20},
                                    std::pair{window::Key::D, 45}, std::pair{window::Key::Left, 3}}) {
        tap(key, held);
        const uw::Minimap& m = map();
        ASSERT_TRUE(m.target);
        SCOPED_TRACE("facing " + std::to_string(camera()));
        EXPECT_LT(apart(body(m), camera()), 0.5f) << "the body faces where its camera looks";
        // The arrow as the map draws it: its tip the one corner far out,
        // the way the camera looks on a map with north up and east right.
        const window::MapArrow d = window::map_arrow(m.target->transform().euler_angles().y, 10);
        const float tip = std::hypot(d.x[0], d.y[0]);
        for (int k = 1; k < 4; ++k) EXPECT_GT(tip, 1.4f * std::hypot(d.x[k], d.y[k])) << "corner " << k;
        EXPECT_LT(apart(compass(d.x[0], -d.y[0]), camera()), 0.5f);
    }
}

TEST_F(Heading, AShortTapOfATurnKeyTurnsAtTheKeysRate) {
    frames(30);
    const float before = camera();
    // A tenth of a second held: 200 degrees a second, to the left.
    tap(window::Key::A, 6);
    const float after = camera();
    EXPECT_NEAR(apart(before, after), 20, 0.5f);
    EXPECT_NEAR(apart(before - 20, after), 0, 0.5f) << "turned left, anticlockwise seen from above";
    tap(window::Key::D, 3);
    EXPECT_NEAR(apart(after + 10, camera()), 0, 0.5f);
}

}  // namespace

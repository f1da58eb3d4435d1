/*
 * Cameras are created on live objects and asked two things: which one is the main camera, and
 * where a world point falls in the view. The choice follows tag, enabled state and active state at
 * the moment of asking, with no frame run in between. Viewport results run from 0 to 1 across the
 * picture, with the depth in z.
 */
#include "platform/view/Camera.h"

#include "support/EngineFixture.h"

namespace {

using Camera = uw::testing::EngineTest;

TEST_F(Camera, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    auto& other = object("Minimap").add_component<uw::Camera>();
    EXPECT_EQ(uw::Camera::main(), nullptr);
    auto& a = object("PlayerCam");
    a.set_tag("MainCamera");
    auto& cam_a = a.add_component<uw::Camera>();
    auto& b = object("CarCam");
    b.set_tag("MainCamera");
    auto& cam_b = b.add_component<uw::Camera>();
    EXPECT_EQ(uw::Camera::main(), &cam_a);
    cam_a.set_enabled(false);
    EXPECT_EQ(uw::Camera::main(), &cam_b);
    cam_a.set_enabled(true);
    EXPECT_EQ(uw::Camera::main(), &cam_b) << "cameras count in the order they were enabled";
    b.set_active(false);
    EXPECT_EQ(uw::Camera::main(), &cam_a);
    (void)other;
}

TEST_F(Camera, WorldToViewportInTheLeftHandedYUpFrame) {
    auto& go = object("Cam");
    auto& cam = go.add_component<uw::Camera>();
    cam.field_of_view = 90;  // half-height 1 at depth 1
    cam.aspect = 2;          // half-width 2 at depth 1
    go.transform().set_position({0, 1, 0});
    // For the top-left row, depth 10 gives a half-width of 20 and a half-height of 10; the point
    // is 20 to the left and 10 above the eye at height 1, hence (0, 1).
    const struct {
        uw::Vec3 world, viewport;
    } cases[] = {
        {{0, 1, 10}, {0.5f, 0.5f, 10}},    // straight ahead
        {{20, 1, 10}, {1, 0.5f, 10}},      // right edge: +X is right
        {{-20, 11, 10}, {0, 1, 10}},       // top-left corner
        {{0, -4, 5}, {0.5f, 0, 5}},        // bottom edge
        {{0, 1, -10}, {0.5f, 0.5f, -10}},  // behind: negative depth
    };
    for (auto c : cases)
        EXPECT_TRUE(uw::near(cam.world_to_viewport(c.world), c.viewport)) << uw::to_text(c.world);

    // Turned right (yaw 90) it looks along +X; +Z is then on its left.
    go.transform().set_euler_angles({0, 90, 0});
    // Depth is 10 along +X and the point is 5 to the left of a half-width of 20, so x comes to 0.5
    // - 5 / 40 = 0.375.
    const uw::Vec3 v = cam.world_to_viewport({10, 1, 5});
    EXPECT_NEAR(v.z, 10, 1e-4);
    EXPECT_LT(v.x, 0.5f);
    EXPECT_TRUE(cam.in_view(v));
    cam.far_clip = 5;
    EXPECT_FALSE(cam.in_view(v)) << "beyond the far clipping distance";
}

}  // namespace

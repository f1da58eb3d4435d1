#include <gtest/gtest.h>

#include "platform/math/Math.h"

using namespace uw;

TEST(Math, AxesOfTheFrame) {
    // Left-handed, Y up, forward along +Z: a right turn of 90 degrees looks
    // along +X, a positive pitch looks down.
    EXPECT_TRUE(near(Quat::from_euler(0, 90, 0) * Vec3::forward(), Vec3::right()));
    EXPECT_TRUE(near(Quat::from_euler(90, 0, 0) * Vec3::forward(), Vec3::down()));
    EXPECT_TRUE(near(Quat::from_euler(0, 0, 90) * Vec3::up(), Vec3::left()));
    EXPECT_TRUE(near(cross(Vec3::up(), Vec3::forward()), Vec3::right()));
}

TEST(Math, LookRotationPointsForwardAtTheTarget) {
    struct Case {
        Vec3 dir, up;
    };
    const Case cases[] = {
        {{1, 0, 0}, Vec3::up()},  {{0, 0, -1}, Vec3::up()},
        {{3, 4, 5}, Vec3::up()},  {{0, 1, 0}, Vec3::up()},  // straight up: must not fail
        {{0, -1, 0}, Vec3::up()}, {{1, 1, 0}, Vec3::forward()},
    };
    for (const auto& c : cases) {
        const Quat q = Quat::look_rotation(c.dir, c.up);
        EXPECT_TRUE(near(q * Vec3::forward(), c.dir.normalized(), 1e-4f)) << to_text(c.dir);
        EXPECT_NEAR(q.normalized().w * q.normalized().w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-4f);
    }
    // The up axis stays as near to the given up as it can.
    const Quat q = Quat::look_rotation({1, 0, 1}, Vec3::up());
    EXPECT_TRUE(near(q * Vec3::up(), Vec3::up(), 1e-4f));
    EXPECT_TRUE(near(Quat::look_rotation(Vec3::zero()), Quat::identity()));
}

TEST(Math, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0},      {10, 20, 30}, {0, 270, 0},    {350, 45, 0},
                          {30, 180, 359}, {89, 10, 0},  {271, 300, 15}, {0, 0, 180}};
    for (const Vec3& e : cases) {
        const Quat q = Quat::from_euler(e);
        const Vec3 back = q.euler_angles();
        EXPECT_TRUE(near(Quat::from_euler(back), q, 0.05f)) << to_text(e) << " -> " << to_text(back);
        for (float a : {back.x, back.y, back.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
    }
    // Angles in [0, 360) that are not at the pitch limits come back as given.
    EXPECT_TRUE(near(Quat::from_euler(10, 20, 30).euler_angles(), {10, 20, 30}, 1e-3f));
    EXPECT_TRUE(near(Quat::from_euler(-90, 0, 0).euler_angles(), {270, 0, 0}, 1e-2f));
}

TEST(Math, SlerpFollowsTheShortArcAtConstantSpeed) {
    const Quat a = Quat::from_euler(0, 0, 0);
    const Quat b = Quat::from_euler(0, 90, 0);
    EXPECT_TRUE(near(slerp(a, b, 0), a));
    EXPECT_TRUE(near(slerp(a, b, 1), b));
    EXPECT_TRUE(near(slerp(a, b, 0.5f), Quat::from_euler(0, 45, 0)));
    EXPECT_TRUE(near(slerp(a, b, 0.25f), Quat::from_euler(0, 22.5f, 0)));
    // t is clamped.
    EXPECT_TRUE(near(slerp(a, b, 2), b));
    // From 350 to 10 degrees goes through 0, not through 180.
    EXPECT_TRUE(near(slerp(Quat::from_euler(0, 350, 0), Quat::from_euler(0, 10, 0), 0.5f), Quat::identity()));
    // A quaternion and its negation are one rotation.
    const Quat nb{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(near(slerp(a, nb, 0.5f), Quat::from_euler(0, 45, 0)));
}

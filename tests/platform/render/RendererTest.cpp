// The renderer drawing small fixture scenes off screen: colours read back
// where things must be, never whole reference pictures.

#include "platform/render/Renderer.h"

#include <cstdlib>
#include <string>

#include "platform/anim/AnimationPlayer.h"
#include "platform/view/Camera.h"
#include "platform/view/Look.h"
#include "platform/view/ParticleSystem.h"
#include "support/EngineFixture.h"
#include "support/Offscreen.h"

namespace {

using uw::Vec3;
using uw::render::Image;

constexpr int kWidth = 320, kHeight = 180;

class Renderer : public uw::testing::EngineTest {
protected:
    uw::Camera& camera(const std::string& name, Vec3 at, Vec3 euler = {}) {
        uw::GameObject& o = object(name);
        o.set_tag(uw::Camera::kMainCameraTag);
        o.transform().set_position(at);
        o.transform().set_euler_angles(euler);
        auto& c = o.add_component<uw::Camera>();
        c.far_clip = 200;
        return c;
    }
    uw::Look& box(const std::string& name, Vec3 at, Vec3 size, Vec3 colour) {
        uw::GameObject& o = object(name);
        o.transform().set_position(at);
        auto& look = o.add_component<uw::Look>();
        look.add(uw::Primitive::Box, {}, size, colour);
        return look;
    }
    // Where the camera's projection puts a point, in pixels from the top left.
    static void pixel_of(uw::Camera& c, Vec3 world, int& x, int& y) {
        c.aspect = static_cast<float>(kWidth) / kHeight;
        const Vec3 v = c.world_to_viewport(world);
        x = static_cast<int>(v.x * kWidth);
        y = static_cast<int>((1 - v.y) * kHeight);
    }
    Image draw(const uw::render::Overlay& overlay = {}) {
        Image image = pictures.draw(scene(), overlay);
        if (const char* dir = std::getenv("UW_PICTURES")) {
            std::string error;
            uw::render::write_png(std::string(dir) + "/" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                      ".png",
                                  image, error);
        }
        return image;
    }
    uw::testing::Offscreen pictures;
};

// Mostly of one primary colour: the channel stands well above the others.
bool mostly(Image::Rgba p, char channel) {
    const int r = p.r, g = p.g, b = p.b;
    switch (channel) {
        case 'r':
            return r > 120 && r > 2 * g && r > 2 * b;
        case 'g':
            return g > 120 && g > 2 * r && g > 2 * b;
        case 'b':
            return b > 120 && b > 2 * r && b > 2 * g;
    }
    return false;
}

TEST_F(Renderer, ABoxLandsWhereTheProjectionPutsItInItsColour) {
    UW_OPEN_OR_SKIP(pictures, kWidth, kHeight);
    uw::Camera& cam = camera("Camera", {0, 1.5f, 0});
    const struct {
        Vec3 at;
        Vec3 colour;
        char channel;
    } cases[] = {
        {{0, 1.5f, 12}, {0.9f, 0.1f, 0.1f}, 'r'},   // straight ahead: the middle
        {{-7, 3.5f, 14}, {0.1f, 0.8f, 0.1f}, 'g'},  // up on the left
        {{6, -0.5f, 10}, {0.1f, 0.2f, 0.9f}, 'b'},  // down on the right: +x is right
    };
    for (const auto& c : cases) box("Box", c.at, {1.5f, 1.5f, 1.5f}, c.colour);
    const Image image = draw();
    for (const auto& c : cases) {
        int x = 0, y = 0;
        pixel_of(cam, c.at, x, y);
        EXPECT_TRUE(mostly(image.at(x, y), c.channel))
            << "box at " << uw::to_text(c.at) << ", pixel " << x << ", " << y;
    }
    // Between them, the sky: above the horizon bluer than it is red.
    const Image::Rgba sky = image.at(kWidth / 2, 5);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_EQ(pictures.stats().instances, 3);
}

TEST_F(Renderer, WhatIsBehindTheCameraOrPastItsFarClipIsNotDrawn) {
    UW_OPEN_OR_SKIP(pictures, kWidth, kHeight);
    camera("Camera", {0, 1.5f, 0});
    const Image empty = draw();
    box("Behind", {0, 1.5f, -10}, {4, 4, 4}, {1, 0, 0});
    box("PastTheFarClip", {0, 1.5f, 230}, {4, 4, 4}, {1, 0, 0});
    const Image image = draw();
    EXPECT_EQ(image.rgba, empty.rgba);
    EXPECT_EQ(pictures.stats().culled, 2);
    EXPECT_EQ(pictures.stats().instances, 0);
}

TEST_F(Renderer, SwitchingTheMainCameraChangesThePicture) {
    UW_OPEN_OR_SKIP(pictures, kWidth, kHeight);
    uw::Camera& north = camera("North", {0, 1.5f, 0});
    box("Red", {0, 1.5f, 10}, {2, 2, 2}, {0.9f, 0.1f, 0.1f});
    box("Blue", {0, 1.5f, -10}, {2, 2, 2}, {0.1f, 0.2f, 0.9f});
    EXPECT_TRUE(mostly(draw().at(kWidth / 2, kHeight / 2), 'r'));
    camera("South", {0, 1.5f, 0}, {0, 180, 0});
    EXPECT_TRUE(mostly(draw().at(kWidth / 2, kHeight / 2), 'r'))
        << "the first camera enabled stays the main one";
    north.set_enabled(false);
    EXPECT_TRUE(mostly(draw().at(kWidth / 2, kHeight / 2), 'b'));
}

TEST_F(Renderer, AFigureTakesThePoseOfTheClipPlayingOnIt) {
    UW_OPEN_OR_SKIP(pictures, kWidth, kHeight);
    uw::Camera& cam = camera("Camera", {-6, 1, 0}, {0, 90, 0});  // looking east at its side
    uw::Look& look = box("Gunman", {0, 0, 0}, {0.5f, 1.4f, 0.3f}, {0.9f, 0.1f, 0.1f});
    look.parts[0].offset = {0, 0.7f, 0};
    look.add(uw::Primitive::Sphere, {0, 1.6f, 0}, {0.4f, 0.4f, 0.4f}, {0.1f, 0.8f, 0.1f}, "head");
    uw::Pose& down = look.add_pose("down", {"DieBackShootStanding"});
    down.rotation = {-90, 0, 0};
    down.offset = {0, 0.2f, 0};
    auto& body = look.game_object().add_component<uw::AnimationPlayer>();
    body.add_clip("idle", 2, uw::WrapMode::Loop).add_clip("DieBackShootStanding", 1.6f, uw::WrapMode::Clamp);
    body.play("idle");
    engine.step();
    int x = 0, y = 0;
    pixel_of(cam, {0, 1.6f, 0}, x, y);
    EXPECT_TRUE(mostly(draw().at(x, y), 'g')) << "standing: the head up at 1.6 m";
    body.play("DieBackShootStanding");
    engine.step();
    const Image lying = draw();
    EXPECT_FALSE(mostly(lying.at(x, y), 'g'));
    pixel_of(cam, {0, 0.2f, -1.6f}, x, y);
    EXPECT_TRUE(mostly(lying.at(x, y), 'g')) << "down: the head on the ground behind him";
}

TEST_F(Renderer, ParticlesAreSoftSpotsOfTheirColour) {
    UW_OPEN_OR_SKIP(pictures, kWidth, kHeight);
    camera("Camera", {0, 1.5f, 0});
    uw::GameObject& spray = object("Spray");
    spray.transform().set_position({0, 1.5f, 4});
    auto& p = spray.add_component<uw::ParticleSystem>();
    p.settings.looping = true;
    p.settings.rate = 0;
    p.settings.burst = 5;
    p.settings.lifetime = 10;
    p.settings.colour = {0.1f, 0.2f, 0.95f};
    p.settings.size = 1;
    p.play();
    engine.step();
    const Image image = draw();
    EXPECT_TRUE(mostly(image.at(kWidth / 2, kHeight / 2), 'b'));
    EXPECT_EQ(pictures.stats().instances, 5);
}

TEST_F(Renderer, TheFadeAtFullCoverIsBlack) {
    UW_OPEN_OR_SKIP(pictures, kWidth, kHeight);
    camera("Camera", {0, 1.5f, 0});
    box("Red", {0, 1.5f, 10}, {2, 2, 2}, {0.9f, 0.1f, 0.1f});
    const Image half = draw({0.5f});
    const Image::Rgba dimmed = half.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(dimmed.r, 20);
    const Image covered = draw({1});
    for (size_t i = 0; i < covered.rgba.size(); i += 4)
        ASSERT_EQ(covered.rgba[i] + covered.rgba[i + 1] + covered.rgba[i + 2], 0) << "pixel " << i / 4;
}

TEST_F(Renderer, TheSameFrameDrawnTwiceIsByteIdentical) {
    UW_OPEN_OR_SKIP(pictures, kWidth, kHeight);
    camera("Camera", {0, 2, 0}, {10, 20, 0});
    for (int i = 0; i < 20; ++i)
        box("Box" + std::to_string(i),
            {static_cast<float>(i % 5) * 3 - 6, 0.5f, 8 + static_cast<float>(i / 5) * 4},
            {1, 1 + static_cast<float>(i % 3), 1}, {0.8f, 0.6f, 0.3f});
    EXPECT_EQ(draw().rgba, draw().rgba);
}

TEST_F(Renderer, LooksOutOfViewCostNoDrawsAndDrawsDoNotGrowWithLooksInView) {
    UW_OPEN_OR_SKIP(pictures, kWidth, kHeight);
    camera("Camera", {0, 60, 0}, {90, 0, 0});  // looking straight down on a field of boxes
    draw();
    const int bare = pictures.stats().draw_calls;
    const auto field = [&](int n, float z) {
        for (int i = 0; i < n; ++i) {
            uw::Look& look = box(
                "Field", {static_cast<float>(i % 70) * 0.5f - 17, 0, z + static_cast<float>(i / 70) * 0.5f},
                {0.3f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.5f});
            look.add(uw::Primitive::Sphere, {0, 0.3f, 0}, {0.2f, 0.2f, 0.2f}, {0.9f, 0.9f, 0.9f});
        }
    };
    field(5000, 500);  // far beyond the far clip
    draw();
    EXPECT_EQ(pictures.stats().draw_calls, bare);
    EXPECT_EQ(pictures.stats().culled, 5000);

    uw::Scene& s = scene();
    for (uw::GameObject* o : s.all_objects())
        if (o->name() == "Field") engine.destroy_now(*o);
    field(100, -10);
    draw();
    const int hundred = pictures.stats().draw_calls;
    EXPECT_EQ(pictures.stats().instances, 200);
    field(4900, -10);
    draw();
    EXPECT_EQ(pictures.stats().instances, 10000);
    EXPECT_EQ(pictures.stats().draw_calls, hundred);
}

}  // namespace

#include <gtest/gtest.h>

#include "platform/ui/Canvas.h"
#include "platform/ui/UiCollider.h"
#include "platform/ui/UiRect.h"
#include "support/EngineFixture.h"

namespace {

void expect_box(const uw::UiBox& got, uw::UiBox want, const char* what) {
    EXPECT_NEAR(got.min.x, want.min.x, 1e-3f) << what;
    EXPECT_NEAR(got.min.y, want.min.y, 1e-3f) << what;
    EXPECT_NEAR(got.max.x, want.max.x, 1e-3f) << what;
    EXPECT_NEAR(got.max.y, want.max.y, 1e-3f) << what;
}

// One rectangle inside a parent spanning (0, 0) to (400, 200).
TEST(UiRectRules, AnchorsPivotAndSizePlaceARectangleInItsParent) {
    const uw::UiBox parent{{0, 0}, {400, 200}};
    struct Case {
        const char* what;
        uw::Vec2 anchor_min, anchor_max, pivot, size, anchored;
        uw::UiBox want;
    };
    const Case cases[] = {
        {"the default: centred on the parent's centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {},
         {{150, 75}, {250, 125}}},
        {"moved by its anchored position",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {20, -10},
         {{170, 65}, {270, 115}}},
        {"tied to the top right corner, pivot there too",
         {1, 1},
         {1, 1},
         {1, 1},
         {80, 40},
         {-10, -10},
         {{310, 150}, {390, 190}}},
        {"tied to the bottom left, pivot at its own centre",
         {0, 0},
         {0, 0},
         {0.5f, 0.5f},
         {80, 40},
         {50, 30},
         {{10, 10}, {90, 50}}},
        {"stretched across the parent, 10 in from each side",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-20, -20},
         {},
         {{10, 10}, {390, 190}}},
        {"stretched along the top edge, 30 high",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 30},
         {},
         {{0, 170}, {400, 200}}},
        {"a pivot at the left: grows to the right of its point",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0.5f},
         {100, 20},
         {},
         {{200, 90}, {300, 110}}},
    };
    for (const Case& c : cases) {
        uw::UiRect r;
        r.anchor_min = c.anchor_min;
        r.anchor_max = c.anchor_max;
        r.pivot = c.pivot;
        r.size = c.size;
        r.anchored_position = c.anchored;
        expect_box(r.place_in(parent), c.want, c.what);
    }
}

TEST(UiRectRules, TheCanvasScalerMatchesWidthHeightOrBetween) {
    uw::Canvas canvas;  // 1280 x 720 canvas units
    struct Case {
        const char* what;
        uw::Vec2 screen;
        float match;
        float scale;
        uw::Vec2 units;
    };
    const Case cases[] = {
        {"the reference size itself", {1280, 720}, 0.5f, 1, {1280, 720}},
        {"twice as large, any match", {2560, 1440}, 0, 2, {1280, 720}},
        {"a small window of the same shape", {640, 360}, 1, 0.5f, {1280, 720}},
        {"a wider screen, matched by width", {1600, 720}, 0, 1.25f, {1280, 576}},
        {"a wider screen, matched by height", {1600, 720}, 1, 1, {1600, 720}},
        {"a wider screen, halfway on the log scale", {2560, 720}, 0.5f, 1.41421356f, {1810.19f, 509.12f}},
        {"no area: left as it is", {0, 720}, 0.5f, 1, {1280, 720}},
    };
    for (const Case& c : cases) {
        canvas.match_width_or_height = c.match;
        EXPECT_NEAR(canvas.scale_factor(c.screen), c.scale, 1e-4f) << c.what;
        const uw::UiBox box = canvas.screen_box(c.screen);
        EXPECT_NEAR(box.size().x, c.units.x, 0.05f) << c.what;
        EXPECT_NEAR(box.size().y, c.units.y, 0.05f) << c.what;
        EXPECT_NEAR(box.centre().x, 0, 1e-3f) << c.what;
    }
}

using UiFrames = uw::testing::EngineTest;

// A scaled button grows about its pivot and takes its children with it,
// the way the carousel's buttons grow in focus; the 2D colliders see the
// same rectangles.
TEST_F(UiFrames, ALocalScaleGrowsAnElementAboutItsPivotWithItsChildren) {
    uw::GameObject& canvas = object("Canvas");
    canvas.add_component<uw::Canvas>();
    uw::GameObject& panel = object("Panel", &canvas);
    auto& panel_rect = panel.add_component<uw::UiRect>();
    panel_rect.size = {600, 300};
    panel_rect.anchored_position = {100, 0};
    uw::GameObject& button = object("Button", &panel);
    auto& button_rect = button.add_component<uw::UiRect>();
    button_rect.size = {100, 50};
    button_rect.anchor_min = button_rect.anchor_max = {0, 1};  // the panel's top left
    button_rect.pivot = {0, 1};
    button_rect.anchored_position = {10, -10};
    uw::GameObject& label = object("Label", &button);
    auto& label_rect = label.add_component<uw::UiRect>();
    label_rect.size = {20, 10};

    // The panel spans x -200..400, y -150..150 on the canvas.
    expect_box(uw::ui_frame(button).canvas_box(), {{-190, 90}, {-90, 140}}, "unscaled");
    expect_box(uw::ui_frame(label).canvas_box(), {{-150, 110}, {-130, 120}}, "unscaled label");

    button.transform().set_local_scale({2, 2, 1});
    // About its top left corner (-190, 140).
    expect_box(uw::ui_frame(button).canvas_box(), {{-190, 40}, {10, 140}}, "scaled");
    expect_box(uw::ui_frame(label).canvas_box(), {{-110, 80}, {-70, 100}}, "scaled label");
    auto& collider = button.add_component<uw::UiCollider>();
    EXPECT_NEAR(collider.canvas_rect().center.x, -90, 1e-3f);
    EXPECT_NEAR(collider.canvas_rect().half_size.y, 50, 1e-3f);
}

}  // namespace

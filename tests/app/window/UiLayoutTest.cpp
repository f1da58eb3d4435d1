#include "app/window/UiLayout.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HorizontalScroll.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "support/EngineFixture.h"

namespace {

using uw::GameObject;
using uw::Vec2;

class UiLayoutTest : public uw::testing::EngineTest {
protected:
    GameObject& element(const std::string& name, GameObject* parent, Vec2 at, Vec2 size) {
        GameObject& o = object(name, parent);
        auto& r = o.add_component<uw::UiRect>();
        r.anchored_position = at;
        r.size = size;
        return o;
    }
    uw::Button& button(const std::string& name, GameObject* parent, Vec2 at, Vec2 size) {
        return element(name, parent, at, size).add_component<uw::Button>();
    }
    void lay(float w, float h) { layout.layout(&scene(), w, h); }
    window::PixelBox box_of(const GameObject& o) {
        const window::UiNode* n = layout.node_of(&o);
        EXPECT_NE(n, nullptr) << o.name();
        return n ? n->box : window::PixelBox{};
    }

    window::UiLayout layout;
};

// Canvas units to the view's pixels: the canvas of 1280 x 720 scaled to
// the view, y down from its top left.
TEST_F(UiLayoutTest, ElementsAreDrawnWhereTheirRectanglesPutThemOnTheView) {
    GameObject& canvas = object("Canvas");
    canvas.add_component<uw::Canvas>();
    GameObject& centred = element("Centred", &canvas, {0, 0}, {200, 100});
    GameObject& corner = element("Corner", &canvas, {-10, -10}, {100, 40});
    auto& r = *corner.get_component<uw::UiRect>();
    r.anchor_min = r.anchor_max = r.pivot = {1, 1};
    struct Case {
        float w, h;
        const GameObject* o;
        window::PixelBox want;
    };
    const Case cases[] = {
        {1280, 720, &centred, {540, 310, 740, 410}},
        {640, 360, &centred, {270, 155, 370, 205}},
        {1280, 720, &corner, {1170, 10, 1270, 50}},
        // Twice as wide: the canvas spans it, the corner stays in its corner.
        {2560,
         720,
         &corner,
         {2560 - 10 * 1.4142f - 100 * 1.4142f, 10 * 1.4142f, 2560 - 10 * 1.4142f, 50 * 1.4142f}},
    };
    for (const Case& c : cases) {
        lay(c.w, c.h);
        const window::PixelBox b = box_of(*c.o);
        EXPECT_NEAR(b.x0, c.want.x0, 0.5f) << c.o->name() << " " << c.w;
        EXPECT_NEAR(b.y0, c.want.y0, 0.5f) << c.o->name() << " " << c.w;
        EXPECT_NEAR(b.x1, c.want.x1, 0.5f) << c.o->name() << " " << c.w;
        EXPECT_NEAR(b.y1, c.want.y1, 0.5f) << c.o->name() << " " << c.w;
    }
}

// A panel opened later lies over what was there, wherever the scene has
// it, and takes the touches there; text alone lets them through; a
// carousel's strip shows only inside its viewport.
TEST_F(UiLayoutTest, TouchesReachTheTopmostThingDrawnUnderThem) {
    GameObject& canvas = object("Canvas");
    canvas.add_component<uw::Canvas>();
    GameObject& dialog = element("Dialog", &canvas, {0, 0}, {600, 400});  // made first, shown later
    dialog.set_active(false);
    button("Ok", &dialog, {0, -100}, {200, 80});
    uw::Button& play = button("Play", &canvas, {0, -100}, {300, 100});
    GameObject& label = element("Note", &canvas, {0, 150}, {400, 60});
    label.add_component<uw::Text>().text = "a note";
    uw::Button& under_note = button("UnderNote", &canvas, {0, 150}, {300, 40});
    GameObject& carousel = element("Carousel", &canvas, {0, 250}, {400, 100});
    auto& scroll = carousel.add_component<uw::HorizontalScroll>();
    GameObject& strip = element("Strip", &carousel, {0, 0}, {2000, 100});
    scroll.content = strip.get_component<uw::UiRect>();
    uw::Button& far = button("Far", &strip, {500, 0}, {100, 100});
    (void)far;

    const auto at = [&](float cx, float cy) -> const GameObject* {
        const window::UiNode* n = layout.button_at(640 + cx, 360 - cy);
        return n ? n->object : nullptr;
    };
    lay(1280, 720);
    EXPECT_EQ(at(0, -100), &play.game_object());
    EXPECT_EQ(at(130, -100), &play.game_object());
    EXPECT_EQ(at(0, 150), &under_note.game_object()) << "a text lets touches through";
    EXPECT_EQ(at(500, 250), nullptr) << "off the carousel's viewport";

    dialog.set_active(true);
    lay(1280, 720);
    EXPECT_EQ(at(0, -100), dialog.find_child("Ok")) << "the dialog opened over Play";
    EXPECT_EQ(at(130, -100), nullptr) << "the dialog's backdrop holds the touches meant for Play beneath it";
    EXPECT_TRUE(layout.node_of(&dialog)->backdrop);
    EXPECT_FALSE(layout.node_of(&strip)->backdrop) << "a carousel's strip slides in its box";
    scroll.content->anchored_position.x = -500;  // the far button slid into view
    lay(1280, 720);
    EXPECT_EQ(at(0, 250), &far.game_object());
}

// A box laid over a line of text hides it (on a phone a dialog's picture
// does); one over the 3D view alone lets the view through.
TEST_F(UiLayoutTest, ABoxOverTextHidesItAndOneOverTheViewDoesNot) {
    GameObject& canvas = object("Canvas");
    canvas.add_component<uw::Canvas>();
    element("Line", &canvas, {0, 200}, {1000, 120}).add_component<uw::Text>().text = "a line";
    GameObject& over = element("Over", &canvas, {0, 100}, {900, 300});
    button("Yes", &over, {0, 0}, {200, 70});
    GameObject& clear = element("Clear", &canvas, {0, -250}, {400, 100});
    button("Ok", &clear, {0, 0}, {200, 70});
    lay(1280, 720);
    ASSERT_TRUE(layout.node_of(&over)->backdrop);
    EXPECT_TRUE(layout.node_of(&over)->covers);
    ASSERT_TRUE(layout.node_of(&clear)->backdrop);
    EXPECT_FALSE(layout.node_of(&clear)->covers);
}

}  // namespace

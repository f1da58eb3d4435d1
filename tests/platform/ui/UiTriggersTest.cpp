#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/ui/HorizontalScroll.h"
#include "platform/ui/UiCollider.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTriggers.h"
#include "support/EngineFixture.h"

namespace {

// Writes down every contact it hears of: "+Name" on enter, "-Name" on exit.
class AreaProbe : public uw::Component, public uw::UiTriggerListener {
    UW_COMPONENT(AreaProbe)
public:
    // Never cleared, so each expectation spells out the whole history so far, in order.
    std::vector<std::string> heard;
    // The name is copied into the entry, so the record outlives the collider it came from.
    void on_area_enter(uw::UiCollider& other) override { heard.push_back("+" + other.name()); }
    void on_area_exit(uw::UiCollider& other) override { heard.push_back("-" + other.name()); }
};

UW_DESCRIBE(AreaProbe, uw::Component) {}

using Heard = std::vector<std::string>;

class UiTriggersTest : public uw::testing::EngineTest {
protected:
    // Borrowed pointers: after engine.destroy() the ones for that object must not be used again.
    struct Area {
        uw::GameObject* object;
        uw::UiRect* rect;
        uw::UiCollider* collider;
        AreaProbe* probe;
    };
    // Size is the full width and height around the position: {300, 0} with {100, 100} spans x from
    // 250 to 350.
    Area area(const char* name, uw::Vec2 at, uw::Vec2 size, bool trigger, uw::GameObject* parent = nullptr) {
        auto& o = object(name, parent);
        auto& r = o.add_component<uw::UiRect>();
        r.anchored_position = at;
        r.size = size;
        auto& c = o.add_component<uw::UiCollider>();
        c.is_trigger = trigger;
        return {&o, &r, &c, &o.add_component<AreaProbe>()};
    }
};

TEST_F(UiTriggersTest, BothSidesHearOfAnAreaComingInAndGoingOut) {
    Area focus = area("Focus", {0, 0}, {100, 100}, true);
    Area button = area("Button", {300, 0}, {100, 100}, false);
    engine.step();
    EXPECT_TRUE(focus.probe->heard.empty());

    button.rect->anchored_position = {120, 0};  // edges 70 and 50 apart: not yet
    engine.step();
    EXPECT_TRUE(focus.probe->heard.empty());
    // The left edge is now at 99 - 50 = 49, one unit inside the focus area, which ends at 50.
    button.rect->anchored_position = {99, 0};
    engine.step();
    engine.step();  // staying inside says nothing more
    EXPECT_EQ(focus.probe->heard, (Heard{"+Button"}));
    EXPECT_EQ(button.probe->heard, (Heard{"+Focus"}));

    button.rect->anchored_position = {100, 0};  // touching edges do not overlap
    engine.step();
    EXPECT_EQ(focus.probe->heard, (Heard{"+Button", "-Button"}));
    EXPECT_EQ(button.probe->heard, (Heard{"+Focus", "-Focus"}));
}

TEST_F(UiTriggersTest, GrowingIntoAnAreaCountsAndPlainCollidersNeverTouch) {
    Area focus = area("Focus", {0, 0}, {100, 100}, true);
    Area button = area("Button", {150, 0}, {100, 100}, false);
    // Lies exactly on Button from the first step, yet neither is a trigger, so the pair must stay
    // silent.
    Area other = area("Other", {150, 0}, {100, 100}, false);
    engine.step();
    EXPECT_TRUE(button.probe->heard.empty());
    button.object->transform().set_local_scale({2.5f, 1, 1});  // half width 125 reaches 25
    engine.step();
    EXPECT_EQ(focus.probe->heard, (Heard{"+Button"}));
    EXPECT_EQ(button.probe->heard, (Heard{"+Focus"}));
    EXPECT_TRUE(other.probe->heard.empty());
}

TEST_F(UiTriggersTest, AreasLieWhereTheirParentsPlaceAndScaleThem) {
    auto& strip = object("Strip");
    auto& strip_rect = strip.add_component<uw::UiRect>();
    strip_rect.anchored_position = {-400, 0};
    strip.transform().set_local_scale({2, 2, 1});
    // The parent's scale acts on the child's offset as well as its size: x is -400 + 2 * 200 = 0,
    // y is 2 * 10 = 20, and the half size {25, 10} becomes {50, 20}. No step has run yet, so the
    // rectangle must be right on request.
    Area button = area("Button", {200, 10}, {50, 20}, false, &strip);
    const uw::CanvasRect r = button.collider->canvas_rect();
    EXPECT_FLOAT_EQ(r.center.x, 0);
    EXPECT_FLOAT_EQ(r.center.y, 20);
    EXPECT_FLOAT_EQ(r.half_size.x, 50);
    EXPECT_FLOAT_EQ(r.half_size.y, 20);

    // Focus reaches from -5 to 5, so it meets Button only where the parent's scale puts it;
    // unscaled, Button would be centred at x = -200.
    Area focus = area("Focus", {0, 0}, {10, 10}, true);
    engine.step();
    EXPECT_EQ(focus.probe->heard, (Heard{"+Button"}));
}

TEST_F(UiTriggersTest, SwitchingAnAreaOffEndsItsContactsAndADestroyedOneDropsOut) {
    Area focus = area("Focus", {0, 0}, {100, 100}, true);
    Area a = area("A", {0, 0}, {100, 100}, false);
    Area b = area("B", {10, 0}, {100, 100}, false);
    engine.step();
    EXPECT_EQ(focus.probe->heard, (Heard{"+A", "+B"}));

    a.object->set_active(false);
    engine.step();
    EXPECT_EQ(focus.probe->heard, (Heard{"+A", "+B", "-A"}));
    a.object->set_active(true);
    engine.step();
    EXPECT_EQ(focus.probe->heard, (Heard{"+A", "+B", "-A", "+A"}));

    // Destroying, unlike switching off, sends no exit, so the four entries from before stay as
    // they are. The one contact left is Focus with A, counted once for the pair.
    engine.destroy(*b.object);
    engine.step();
    engine.step();
    EXPECT_EQ(focus.probe->heard.size(), 4u) << "nobody to tell about a destroyed area";
    EXPECT_EQ(engine.service<uw::UiTriggers>().contact_count(), 1u);
}

TEST_F(UiTriggersTest, TheScrollGlidesAStepAtItsSpeedAndStopsAtItsLimits) {
    auto& content = object("Content").add_component<uw::UiRect>();
    auto& scroll = object("Viewport").add_component<uw::HorizontalScroll>();
    scroll.content = content;
    scroll.min_offset = -500;
    scroll.max_offset = 0;
    scroll.step = 250;
    scroll.speed = 1000;
    // At speed 1000 a frame of 0.05 s moves the content 50 units, so a step of 250 takes five
    // frames.
    engine.set_frame_time(0.05);

    scroll.Next();
    engine.step();
    EXPECT_FLOAT_EQ(content.anchored_position.x, -50);
    engine.run_frames(10);
    EXPECT_FLOAT_EQ(content.anchored_position.x, -250);
    EXPECT_FALSE(scroll.gliding());

    // The targets run from -250 to 0, back to -250 and on to -500, which is the lower limit.
    scroll.Previous();
    scroll.Next();  // a quick second tap heads on from where the first is going
    scroll.Next();
    engine.run_frames(20);
    EXPECT_FLOAT_EQ(content.anchored_position.x, -500) << "held at the last element";

    // A drag acts at once, without a frame: -500 + 800 would be 300, and the upper limit holds it
    // at 0.
    scroll.Drag(800);
    EXPECT_FLOAT_EQ(content.anchored_position.x, 0);
    scroll.Previous();
    engine.run_frames(5);
    EXPECT_FLOAT_EQ(content.anchored_position.x, 0);
}

}  // namespace

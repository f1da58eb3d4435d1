/*
 * Drives the input service by hand and checks what a game would read from it frame by frame.
 * Button and key events wait until engine.step() latches them, so the tests send events, step, and
 * then read the pressed, held and released states. Axis and cursor settings are read back without
 * a step between. One test goes through an on-screen button instead of calling the service
 * directly.
 */
#include "platform/input/Input.h"

#include "platform/input/VirtualButton.h"
#include "platform/ui/Button.h"
#include "support/EngineFixture.h"

namespace {

using InputLatch = uw::testing::EngineTest;

// Holds all three states together, so a single comparison also catches a flag that is set when it
// should not be.
struct Seen {
    bool pressed, held, released;
    bool operator==(const Seen&) const = default;
};

Seen seen(const uw::Input& in, const char* b) {
    return {in.button_pressed(b), in.button_held(b), in.button_released(b)};
}

TEST_F(InputLatch, VirtualButtonEdgesLastExactlyOneFrame) {
    auto& in = engine.service<uw::Input>();
    in.press("Enter");
    EXPECT_EQ(seen(in, "Enter"), (Seen{false, false, false})) << "nothing before the latch";
    engine.step();
    EXPECT_EQ(seen(in, "Enter"), (Seen{true, true, false}));
    engine.step();
    EXPECT_EQ(seen(in, "Enter"), (Seen{false, true, false}));
    in.release("Enter");
    engine.step();
    EXPECT_EQ(seen(in, "Enter"), (Seen{false, false, true}));
    engine.step();
    EXPECT_EQ(seen(in, "Enter"), (Seen{false, false, false}));
    // Names match whole: pressing "Enter" leaves "BEnter" untouched.
    EXPECT_EQ(seen(in, "BEnter"), (Seen{false, false, false}));
}

TEST_F(InputLatch, TapWithinOneFrameIsSeenOverTwoFrames) {
    auto& in = engine.service<uw::Input>();
    in.press("Exit");
    in.release("Exit");
    in.release("BExit");  // never pressed: nothing happens
    engine.step();
    EXPECT_EQ(seen(in, "Exit"), (Seen{true, true, false}));
    engine.step();
    // The release waits for the second frame, so the press still gets a full frame of being held.
    EXPECT_EQ(seen(in, "Exit"), (Seen{false, false, true}));
    EXPECT_EQ(seen(in, "BExit"), (Seen{false, false, false}));
    // Three calls were made but two are recorded: releasing a button that was not down leaves no
    // record.
    ASSERT_EQ(in.calls().size(), 2u);
    EXPECT_EQ(in.calls().records()[0].what, "press Exit");
    EXPECT_EQ(in.calls().records()[1].frame, 2u);
}

TEST_F(InputLatch, OnScreenButtonTapsItsVirtualButton) {
    auto& door = object("CarDoor");
    door.add_component<uw::VirtualButton>().button = "Enter";
    // The binding names the component and its operation by text, so the click reaches the
    // VirtualButton on the same object.
    door.add_component<uw::Button>().bind(door, "VirtualButton", "Tap");
    auto& in = engine.service<uw::Input>();
    EXPECT_EQ(door.get_component<uw::Button>()->click(), "");
    engine.step();
    EXPECT_EQ(seen(in, "Enter"), (Seen{true, true, false}));
    engine.step();
    EXPECT_EQ(seen(in, "Enter"), (Seen{false, false, true}));
}

TEST_F(InputLatch, KeysAxesAndCursor) {
    auto& in = engine.service<uw::Input>();
    in.key_down(uw::Input::kBackKey);
    engine.step();
    EXPECT_TRUE(in.back_key_held());
    // The key went down as kBackKey and is read as "Escape", so both must name the same key.
    EXPECT_TRUE(in.key_went_down("Escape"));
    engine.step();
    EXPECT_TRUE(in.back_key_held()) << "held stays true while the key is down";
    EXPECT_FALSE(in.key_went_down("Escape"));
    in.key_up("Escape");
    engine.step();
    EXPECT_FALSE(in.back_key_held());
    EXPECT_TRUE(in.key_went_up("Escape"));

    in.set_axis(uw::Input::kHorizontal, 2.5f);
    in.set_axis(uw::Input::kVertical, -0.5f);
    // The horizontal 2.5 is cut to 1, while -0.5 is within range and passes unchanged.
    EXPECT_EQ(in.movement(), (uw::Vec2{1, -0.5f}));
    in.press(uw::Input::kFire);
    engine.step();
    EXPECT_TRUE(in.fire_held());

    EXPECT_TRUE(in.cursor_visible());
    in.set_cursor_locked(true);
    in.set_cursor_visible(false);
    EXPECT_TRUE(in.cursor_locked());
    EXPECT_FALSE(in.cursor_visible());
}

}  // namespace

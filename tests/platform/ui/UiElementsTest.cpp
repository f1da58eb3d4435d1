#include <cmath>
#include <limits>

#include "platform/core/Describe.h"
#include "platform/reflect/Path.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"

namespace {

// Records what its bound operations were called with.
class ClickTarget : public uw::Component {
    UW_COMPONENT(ClickTarget)
public:
    // Every call appends an entry ending in a semicolon, so one string comparison checks order,
    // arguments and absence of extra calls.
    std::string calls;
    void Ping() { calls += "Ping;"; }
    void Add(int32_t n) { calls += "Add " + std::to_string(n) + ";"; }
    void Name(const std::string& s) { calls += "Name " + s + ";"; }
};

// Bindings find operations by these strings, so they must match the names passed to bind() in the
// tests below.
UW_DESCRIBE(ClickTarget, uw::Component) {
    d.field("calls", &ClickTarget::calls)
        .op("Ping", &ClickTarget::Ping)
        .op("Add", &ClickTarget::Add)
        .op("Name", &ClickTarget::Name);
}

using UiElements = uw::testing::EngineTest;

TEST_F(UiElements, FillAmountAndOpacityStayWithinZeroToOne) {
    auto& img = object("Bar").add_component<uw::Image>();
    auto& group = object("Group").add_component<uw::ControlGroup>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false against everything, so it gets its own case: it must come out as 0.
    const struct { float in, out; } cases[] = {{0.25f, 0.25f}, {-0.5f, 0}, {1.7f, 1}, {1, 1}, {nan, 0}};
    for (auto c : cases) {
        img.set_fill_amount(c.in);
        EXPECT_FLOAT_EQ(img.fill_amount(), c.out) << c.in;
        group.set_alpha(c.in);
        EXPECT_FLOAT_EQ(group.alpha(), c.out) << c.in;
    }
    // Writes by name go through the same rule, so a scenario or a bar tick
    // cannot overfill either.
    uw::Place p;
    // An assertion rather than an expectation, because p is used next and must have been resolved.
    ASSERT_EQ(uw::resolve_path(&img, img.type(), ".fill", p), "");
    EXPECT_EQ(p.set(uw::Value(3.0f)), "");
    EXPECT_FLOAT_EQ(img.fill_amount(), 1);
}

TEST_F(UiElements, SliderValueFollowsItsRange) {
    auto& s = object("Health").add_component<uw::Slider>();
    s.set_value(2);
    EXPECT_FLOAT_EQ(s.value(), 1);
    s.set_range(100, 0);  // backwards: taken the right way round
    EXPECT_FLOAT_EQ(s.min_value(), 0);
    EXPECT_FLOAT_EQ(s.max_value(), 100);
    s.set_value(40);
    EXPECT_FLOAT_EQ(s.normalized_value(), 0.4f);
    // Narrowing the range moves the stored value too: 40 lies below the new minimum, so it becomes
    // 50.
    s.set_range(50, 100);
    EXPECT_FLOAT_EQ(s.value(), 50);
}

TEST_F(UiElements, DisplayFieldsReadTheWayScenariosShowThem) {
    EXPECT_EQ(uw::Text::static_type().display_field, "text");
    EXPECT_EQ(uw::Image::static_type().display_field, "fill");
    EXPECT_EQ(uw::Slider::static_type().display_field, "value");
}

TEST_F(UiElements, ClickRunsBindingsInOrderWithTheirArguments) {
    auto& target = object("Target");
    auto& t = target.add_component<ClickTarget>();
    auto& panel = object("Panel");
    auto& b = object("Play").add_component<uw::Button>();
    // The bindings cover no argument, an integer, an empty component name that still reaches
    // ClickTarget's Name, and a call on the game object itself.
    b.bind(target, "ClickTarget", "Ping")
        .bind(target, "ClickTarget", "Add", uw::Value(int32_t{3}))
        .bind(target, "", "Name", uw::Value("x y"))
        .bind(panel, "GameObject", "SetActive", uw::Value(false));
    EXPECT_EQ(b.click(), "");
    EXPECT_EQ(t.calls, "Ping;Add 3;Name x y;");
    EXPECT_FALSE(panel.active_in_hierarchy());
    EXPECT_EQ(engine.log().error_count(), 0u);
}

TEST_F(UiElements, BrokenBindingIsLoggedAndTheOthersStillRun) {
    auto& target = object("Target");
    auto& t = target.add_component<ClickTarget>();
    auto& gone = object("Gone");
    auto& b = object("Play").add_component<uw::Button>();
    b.bind(gone, "ClickTarget", "Ping")
        .bind(target, "ClickTarget", "Nope")
        .bind(target, "ClickTarget", "Add", uw::Value("three"))
        .bind(target, "ClickTarget", "Ping");
    // Destroyed after binding but before the click, so the first binding holds a reference that
    // has gone stale.
    engine.destroy_now(gone);
    // A failed binding does not make the click fail; its error goes only to the log.
    EXPECT_EQ(b.click(), "");
    EXPECT_EQ(t.calls, "Ping;");
    // One error each for the destroyed target, the unknown operation "Nope" and the text "three"
    // given to Add, which takes an integer.
    EXPECT_EQ(engine.log().error_count(), 3u);
    EXPECT_NE(engine.log().lines()[0].text.find("missing reference"), std::string::npos);
}

TEST_F(UiElements, ClickIsRefusedWhenTheButtonCannotBePressed) {
    auto& target = object("Target");
    auto& t = target.add_component<ClickTarget>();
    auto& controls = object("Controls");
    auto& group = controls.add_component<uw::ControlGroup>();
    // Row sits between the button and Controls, so the group's setting has to reach past the
    // direct parent.
    auto& b = object("Fire", &object("Row", &controls)).add_component<uw::Button>();
    b.bind(target, "ClickTarget", "Ping");

    b.interactable = false;
    EXPECT_EQ(b.click(), "the button is not interactable");
    // Each blocking condition is undone before the next is set, so every message has a single
    // cause.
    b.interactable = true;
    group.interactable = false;
    EXPECT_EQ(b.click(), "a control group above the button is not interactable");
    group.interactable = true;
    controls.set_active(false);
    EXPECT_EQ(b.click(), "the button is inactive");
    controls.set_active(true);
    b.set_enabled(false);
    EXPECT_EQ(b.click(), "the button is disabled");
    // None of the four refused clicks ran the binding.
    EXPECT_EQ(t.calls, "");
    b.set_enabled(true);
    EXPECT_EQ(b.click(), "");
    EXPECT_EQ(t.calls, "Ping;");
}

TEST_F(UiElements, CanvasMapsViewportPointsToAnchoredPositions) {
    auto& c = object("Canvas").add_component<uw::Canvas>();
    c.size = {800, 600};
    EXPECT_EQ(c.viewport_to_canvas({0.5f, 0.5f}), (uw::Vec2{0, 0}));
    // The origin is the canvas centre: (1 - 0.5) * 800 = 400 and (0 - 0.5) * 600 = -300.
    EXPECT_EQ(c.viewport_to_canvas({1, 0}), (uw::Vec2{400, -300}));
    // A canvas is an interface rectangle, found as one.
    EXPECT_EQ(c.game_object().get_component<uw::UiRect>(), &c);
}

}  // namespace

// What a touch could reach: the buttons on show, numbered, with panels
// opened over others covering what lies beneath them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/terminal/UiScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "support/EngineFixture.h"

namespace {

using uw::GameObject;
using uw::Scene;
using uw::Vec2;

GameObject& element(Scene& s, GameObject* parent, const std::string& name, Vec2 at, Vec2 size,
                    bool active = true) {
    GameObject& o = s.create_object(name, parent);
    auto& r = o.add_component<uw::UiRect>();
    r.anchored_position = at;
    r.size = size;
    o.set_active(active);
    return o;
}

uw::Button& button(Scene& s, GameObject* parent, const std::string& caption, Vec2 at) {
    GameObject& o = element(s, parent, caption, at, {160, 60});
    GameObject& label = element(s, &o, "Label", {}, {160, 60});
    label.add_component<uw::Text>().text = caption;
    return o.add_component<uw::Button>();
}

struct Menu {
    GameObject* canvas = nullptr;
    GameObject* overlay = nullptr;
    GameObject* strip = nullptr;
    uw::Button* locked = nullptr;
};

// A menu of three buttons and a locked one, a strip of text across it, a
// button off the screen, and an overlay dialog with its own button.
Menu build_menu(Scene& s) {
    Menu m;
    m.canvas = &s.create_object("Canvas");
    m.canvas->add_component<uw::Canvas>();
    GameObject& menu = element(s, m.canvas, "Menu", {0, 0}, {400, 400});
    button(s, &menu, "Play", {0, 100});
    button(s, &menu, "Shop", {0, 0});
    button(s, &menu, "Quit", {0, -100});
    m.locked = &button(s, &menu, "Mission 2", {0, -170});
    m.locked->interactable = false;
    button(s, m.canvas, "Far away", {900, 0});
    // Text only: touches go through it.
    m.strip = &element(s, m.canvas, "Strip", {0, 100}, {1000, 40});
    element(s, m.strip, "Text", {}, {1000, 40}).add_component<uw::Text>().text = "Tip: <b>aim</b> first";
    // The dialog: it holds a button, so it covers what lies under it.
    m.overlay = &element(s, m.canvas, "Dialog", {0, 50}, {500, 200}, false);
    element(s, m.overlay, "Question", {0, 40}, {400, 40}).add_component<uw::Text>().text = "Sure?";
    button(s, m.overlay, "OK", {0, -40});
    return m;
}

std::vector<std::string> captions(const terminal::UiScreen& screen) {
    std::vector<std::string> out;
    for (const terminal::ScreenItem* b : screen.buttons())
        out.push_back(b->text + (b->interactable ? "" : " (off)"));
    return out;
}

std::vector<std::string> texts(const terminal::UiScreen& screen) {
    std::vector<std::string> out;
    for (const terminal::ScreenItem& i : screen.items())
        if (i.kind == terminal::ItemKind::Text) out.push_back(i.text);
    return out;
}

class UiScreenTest : public uw::testing::EngineTest {};

TEST_F(UiScreenTest, AnOverlayCoversTheButtonsBeneathItAndTheirNumbersComeBackWhenItCloses) {
    Menu m;
    run([&](Scene& s) { m = build_menu(s); });
    terminal::UiScreen screen;
    const terminal::Labels none;
    screen.look(engine.active_scene(), none);
    // The strip of text lets touches through; the button off the screen is
    // not there; the locked mission shows, off.
    EXPECT_EQ(captions(screen), (std::vector<std::string>{"Play", "Shop", "Quit", "Mission 2 (off)"}));
    EXPECT_EQ(texts(screen), (std::vector<std::string>{"Tip: <b>aim</b> first"}));

    m.overlay->set_active(true);
    screen.look(engine.active_scene(), none);
    // The dialog (y -50..150) holds Play's and Shop's centres and the tip's;
    // Quit and the locked mission stick out below it.
    EXPECT_EQ(captions(screen), (std::vector<std::string>{"Quit", "Mission 2 (off)", "OK"}));
    EXPECT_EQ(texts(screen), (std::vector<std::string>{"Sure?"}));

    m.overlay->set_active(false);
    screen.look(engine.active_scene(), none);
    EXPECT_EQ(captions(screen), (std::vector<std::string>{"Play", "Shop", "Quit", "Mission 2 (off)"}));
}

TEST_F(UiScreenTest, PanelsOpenedTogetherStackInSceneOrderAndALaterOneGoesOnTop) {
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    run([&](Scene& s) {
        GameObject& canvas = s.create_object("Canvas");
        canvas.add_component<uw::Canvas>();
        first = &element(s, &canvas, "First", {}, {600, 400}, false);
        button(s, first, "Under", {0, 0});
        second = &element(s, &canvas, "Second", {}, {600, 400}, false);
        button(s, second, "Over", {0, 0});
    });
    terminal::UiScreen screen;
    const terminal::Labels none;
    first->set_active(true);
    second->set_active(true);
    screen.look(engine.active_scene(), none);
    EXPECT_EQ(captions(screen), (std::vector<std::string>{"Over"}));

    // Opened after the other, the first panel is on top, whatever the
    // scene's order.
    first->set_active(false);
    screen.look(engine.active_scene(), none);
    first->set_active(true);
    screen.look(engine.active_scene(), none);
    EXPECT_EQ(captions(screen), (std::vector<std::string>{"Under"}));
}

TEST_F(UiScreenTest, InvisibleOrBlockedControlsAndBarsReadAsAPlayerSeesThem) {
    GameObject* hidden = nullptr;
    uw::Button* blocked = nullptr;
    run([&](Scene& s) {
        GameObject& canvas = s.create_object("Canvas");
        canvas.add_component<uw::Canvas>();
        hidden = &element(s, &canvas, "Hidden", {-300, 0}, {200, 200});
        hidden->add_component<uw::ControlGroup>().set_alpha(0);
        button(s, hidden, "Ghost", {0, 0});
        GameObject& frozen = element(s, &canvas, "Frozen", {300, 0}, {200, 200});
        frozen.add_component<uw::ControlGroup>().interactable = false;
        blocked = &button(s, &frozen, "Frozen button", {0, 0});
        auto& bar = element(s, &canvas, "Loading", {0, -300}, {800, 24}).add_component<uw::Image>();
        bar.set_fill_amount(0.25f);
        element(s, &canvas, "Picture", {0, 250}, {100, 100}).add_component<uw::Image>().sprite = "logo";
        auto& health = element(s, &canvas, "Health", {0, 300}, {300, 20}).add_component<uw::Slider>();
        health.set_range(0, 200);
        health.set_value(150);
    });
    terminal::UiScreen screen;
    terminal::Labels labels;
    labels.add(engine.active_scene()->find_path("Canvas/Health"), "Health");
    screen.look(engine.active_scene(), labels);
    EXPECT_EQ(captions(screen), (std::vector<std::string>{"Frozen button (off)"}));
    EXPECT_EQ(screen.buttons()[0]->refusal, "a control group above the button is not interactable");
    std::vector<std::string> bars;
    for (const terminal::ScreenItem& i : screen.items())
        if (i.kind == terminal::ItemKind::Bar)
            bars.push_back(i.label + " " + std::to_string(static_cast<int>(i.fill * 100)) + " " +
                           std::to_string(static_cast<int>(i.value)));
    // The picture is no bar; the slider and the part-filled image are.
    EXPECT_EQ(bars, (std::vector<std::string>{" 25 25", "Health 75 150"}));
    (void)blocked;
}

}  // namespace

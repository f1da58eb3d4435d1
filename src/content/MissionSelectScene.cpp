#include "content/MissionSelectScene.h"

#include <algorithm>
#include <string>

#include "content/MenuKit.h"
#include "frontend/Checktrigger.h"
#include "frontend/LevelSelect.h"
#include "frontend/Scale.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HorizontalScroll.h"
#include "platform/ui/UiCollider.h"
#include "profile/GameManager.h"

namespace {
// Distance from one button's centre to the next. With buttons 200 wide it leaves a gap of 50. The
// scroll step uses the same value, so that one step is one mission.
constexpr float kButtonSpacing = 250;
constexpr uw::Vec2 kButtonSize{200, 200};
}  // namespace

void build_mission_select_scene(uw::Scene& scene, int count) {
    auto& manager = kit::object(scene, nullptr, "LevelSelect");
    auto& select = manager.add_component<LevelSelect>();
    select.Locked = true;

    auto& canvas = kit::object(scene, nullptr, "Canvas");
    canvas.add_component<uw::Canvas>();
    kit::place(kit::text(scene, &canvas, "Title", "Choose a mission").game_object(), {0, 300}, {800, 80});

    // The carousel: the strip of buttons slides under a fixed focus area in
    // the middle. It opens on the mission the game is set to play: the one
    // chosen last, or, after a mission's Next, the one it has just opened.
    auto& carousel = kit::panel(scene, &canvas, "Carousel", true, {1000, 320});
    auto& strip =
        kit::panel(scene, &carousel, "Strip", true, {kButtonSpacing * static_cast<float>(count), 300});
    auto& scroll = carousel.add_component<uw::HorizontalScroll>();
    scroll.content = strip.get_component<uw::UiRect>();
    scroll.min_offset = -kButtonSpacing * static_cast<float>(count - 1);
    scroll.max_offset = 0;
    scroll.step = kButtonSpacing;
    scroll.speed = 1000;
    const int32_t current = std::clamp(GameManager::Instance().CurrentLevel, int32_t{1}, int32_t{count});
    strip.get_component<uw::UiRect>()->anchored_position.x =
        -kButtonSpacing * static_cast<float>(current - 1);

    for (int32_t n = 1; n <= count; ++n) {
        auto& b = kit::button(scene, &strip, "Level" + std::to_string(n));
        uw::GameObject& o = b.game_object();
        o.set_tag("lev");
        kit::place(o, {kButtonSpacing * static_cast<float>(n - 1), 0}, kButtonSize);
        b.bind(manager, "LevelSelect", "PlayLevel", uw::Value(n));
        o.add_component<Scale>().Levelno = n;
        o.add_component<uw::UiCollider>();
        // The lock is the button's first child.
        kit::image(scene, &o, "Lock", "lock", false);
        kit::text(scene, &o, "Label", "Mission " + std::to_string(n));
        select.LevelButtons.emplace_back(b);
    }

    auto& focus = kit::panel(scene, &carousel, "Focus", true, {100, 220});
    focus.add_component<uw::UiCollider>().is_trigger = true;
    focus.add_component<Checktrigger>().ls = select;

    const auto control = [&](const char* name, const char* caption, uw::Vec2 at) -> uw::Button& {
        auto& b = kit::captioned_button(scene, &canvas, name, caption);
        kit::place(b.game_object(), at, {160, 70});
        return b;
    };
    // The arrows either side of the carousel.
    kit::place(kit::wired_button(scene, &canvas, "Left", "<", carousel, "HorizontalScroll", "Previous")
                   .game_object(),
               {-570, 0}, {100, 120});
    kit::place(
        kit::wired_button(scene, &canvas, "Right", ">", carousel, "HorizontalScroll", "Next").game_object(),
        {570, 0}, {100, 120});
    control("Back", "Back", {-540, -300}).bind(manager, "LevelSelect", "BackBtn");
    control("Quit", "Quit", {540, -300}).bind(manager, "LevelSelect", "GameQuit");
    auto& play_icon = kit::image(scene, &canvas, "PlayIcon", "tap_to_play");
    kit::place(play_icon.game_object(), {0, -200}, {300, 60});
    select.playbtn = play_icon.game_object();

    auto& loading = kit::panel(scene, &canvas, "Loading", false, {1280, 720});
    kit::place(kit::text(scene, &loading, "Message", "Loading...").game_object(), {0, 40}, {600, 60});
    auto& bar = kit::slider(scene, &loading, "Bar");
    kit::place(bar.game_object(), {0, -200}, {800, 24});
    select.Load_Screen = loading;
    select.FillBar = bar;
}

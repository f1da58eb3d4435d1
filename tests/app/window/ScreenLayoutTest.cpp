// The game's own screens laid out in the window: what a player must read or
// touch is not drawn under something else, at the reference size and at a
// small window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/WindowSession.h"
#include "content/Content.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "profile/GameManager.h"
#include "profile/SceneIndex.h"
#include "profile/TestHooks.h"

namespace {

struct Size {
    float w, h;
};
constexpr Size kSizes[] = {{1280, 720}, {800, 450}};

bool overlap(const window::PixelBox& a, const window::PixelBox& b) {
    const window::PixelBox cut = a.intersect(b);
    return cut.width() > 0.5f && cut.height() > 0.5f;
}

class ScreenLayout : public ::testing::Test {
protected:
    void SetUp() override { forget_profile_singletons_for_tests(); }
    void TearDown() override { forget_profile_singletons_for_tests(); }

    void open(int scene, int frames) {
        register_content(engine);
        engine.load_scene(scene);
        session = std::make_unique<window::WindowSession>(engine);
        for (int f = 0; f < frames; ++f) session->advance(engine.frame_time());
    }
    // Shows `path` (and what holds it) as the game would at that moment.
    void show(const std::string& path) {
        uw::GameObject* o = engine.active_scene()->find_path(path);
        ASSERT_NE(o, nullptr) << path;
        for (; o; o = o->parent()) o->set_active(true);
    }
    window::PixelBox box(const std::string& path) {
        const uw::GameObject* o = engine.active_scene()->find_path(path);
        const window::UiNode* n = o ? session->layout().node_of(o) : nullptr;
        EXPECT_NE(n, nullptr) << path << " is not laid out";
        return n ? n->box : window::PixelBox{};
    }
    // Each pair drawn apart at every size.
    void expect_apart(const std::vector<std::pair<std::string, std::string>>& pairs) {
        for (const Size s : kSizes) {
            session->look(s.w, s.h);
            for (const auto& [a, b] : pairs)
                EXPECT_FALSE(overlap(box(a), box(b))) << a << " over " << b << " at " << s.w << "x" << s.h;
        }
    }

    uw::Engine engine;
    std::unique_ptr<window::WindowSession> session;
};

// The first run: the fiction line reads above the consent question, not
// through its panel.
TEST_F(ScreenLayout, TheConsentPanelLeavesTheFictionLineClear) {
    open(scene_index::kLoading, 10);
    show("Canvas/Consent/Panel");
    expect_apart({{"Canvas/Disclaimer", "Canvas/Consent/Panel"}});
}

// Mission 1's briefing with the hints over it, the friend's reward panel
// over the HUD's buttons down either side and the minimap, and the failure
// panel's buttons over the HUD's dimmed ones.
TEST_F(ScreenLayout, TheMissionsPanelsLeaveTheControlsClear) {
    GameManager::Instance().CurrentLevel = 1;
    open(scene_index::kMission, 5);
    show("Canvas/WholeInstruction/Mission1");
    show("Canvas/Hints");
    show("Canvas/Hints/Bubble");
    show("Canvas/RewardMessage");
    show("Canvas/HUD/HumanControls");
    show("Canvas/LevelFailed");
    show("Canvas/LevelFailed/Info3");
    expect_apart({{"Canvas/LevelFailed/Info3", "Canvas/LevelFailed/Retry"},
                  {"Canvas/LevelFailed/Info3", "Canvas/LevelFailed/Title"},
                  {"Canvas/LevelFailed/Info", "Canvas/HUD/HumanControls"},
                  {"Canvas/LevelFailed/Retry", "Canvas/HUD/Weapon"},
                  {"Canvas/LevelFailed/Info", "Canvas/LevelFailed/Title"},
                  {"Canvas/Hints", "Canvas/WholeInstruction/Mission1/Close"},
                  {"Canvas/RewardMessage", "Canvas/HUD/Weapon"},
                  {"Canvas/RewardMessage", "Canvas/HUD/AutoAimAid"},
                  {"Canvas/RewardMessage", "Canvas/HUD/Minimap"},
                  {"Canvas/RewardMessage", "Canvas/HUD/HumanControls"}});
}

// The weapon readout the window draws sits in the bottom row between the
// minimap and the advert banner's strip.
TEST_F(ScreenLayout, TheWeaponReadoutLiesBetweenTheMinimapAndTheBanner) {
    GameManager::Instance().CurrentLevel = 1;
    open(scene_index::kMission, 5);
    show("Levels/Level1/Cutscene/Fight");
    for (const Size s : kSizes) {
        session->look(s.w, s.h);
        const float k = session->layout().canvas_scale();
        const window::PixelBox readout = window::weapon_readout_box(s.w, s.h, k);
        EXPECT_FALSE(overlap(readout, window::banner_strip_box(s.w, s.h, k))) << s.w;
        EXPECT_FALSE(overlap(readout, box("Canvas/HUD/Minimap"))) << s.w;
        EXPECT_GE(readout.y1, s.h * 0.9f) << "along the bottom, at " << s.w;
        // The story's captions read above the strip too.
        EXPECT_FALSE(
            overlap(box("Levels/Level1/Cutscene/Fight/Caption/Text"), window::banner_strip_box(s.w, s.h, k)))
            << s.w;
    }
}

// The main menu's shop: the page of the item on show under the row of
// tabs, and over the menu it opened on; the rating panel under the title.
TEST_F(ScreenLayout, TheShopsPageLiesUnderItsTabs) {
    open(scene_index::kMainMenu, 5);
    show("Canvas/ShopPanel");
    show("Canvas/RateUs");
    expect_apart({{"Canvas/ShopPanel/Items", "Canvas/ShopPanel/Tabs"},
                  {"Canvas/RateUs/Close", "Canvas/RateUs/RateUsBox"},
                  {"Canvas/RateUs", "Canvas/Title"}});
    session->look(1280, 720);
    const uw::GameObject* shop = engine.active_scene()->find_path("Canvas/ShopPanel");
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(session->layout().node_of(shop)->covers) << "the menu beneath does not show through";
}

// Vehicle selection shows the vehicle on offer in the middle, between its
// specs and the strip to choose from, the arrows either side inside the
// screen.
TEST_F(ScreenLayout, VehicleSelectionShowsTheVehicleInTheMiddle) {
    open(scene_index::kVehicleSelection, 5);
    show("Canvas/LockImage");
    show("Canvas/PriceTag");
    expect_apart({{"Canvas/Specs", "Canvas/Strip"},
                  {"Canvas/PriceTag", "Canvas/Strip"},
                  {"Canvas/LockImage", "Canvas/Specs/Vehicle1/Speed"},
                  {"Canvas/LockImage", "Canvas/PriceTag"},
                  {"Canvas/Specs/Vehicle1/Picture", "Canvas/Specs/Vehicle1/Name"},
                  {"Canvas/Specs/Vehicle1/Picture", "Canvas/Specs/Vehicle1/Gun"},
                  {"Canvas/Specs/Vehicle1/Picture", "Canvas/Strip"},
                  {"Canvas/Specs/Vehicle1/Picture", "Canvas/Left"},
                  {"Canvas/Specs/Vehicle1/Picture", "Canvas/Right"},
                  {"Canvas/Specs/Vehicle1/Speed", "Canvas/Specs/Vehicle1/Gun"}});
    for (const Size s : kSizes) {
        session->look(s.w, s.h);
        const window::PixelBox picture = box("Canvas/Specs/Vehicle1/Picture");
        EXPECT_NEAR(picture.cx(), s.w * 0.5f, 1) << s.w;
        for (const char* arrow : {"Canvas/Left", "Canvas/Right"}) {
            const window::PixelBox b = box(arrow);
            EXPECT_TRUE(b.x0 >= 0 && b.x1 <= s.w) << arrow << " off the screen at " << s.w;
        }
    }
}

}  // namespace

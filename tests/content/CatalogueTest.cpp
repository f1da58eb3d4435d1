// Adding a mission is its content, its walkthrough and one catalogue line:
// a fixture eleventh mission, added through the catalogue alone, is on the
// mission selection's carousel, is built into the mission scene with its
// briefing and hint, and becomes the mission that ends on the final panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <string>

#include "content/Content.h"
#include "content/missions/Catalogue.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "support/GameFixture.h"

namespace {

missions::Setup fixture_mission(missions::Context& c) {
    return missions::placeholder(c, 1, "Reach the marker across the square.");
}

constexpr std::array<missions::Entry, missions::kCount + 1> kWithEleventh = [] {
    std::array<missions::Entry, missions::kCount + 1> all{};
    std::copy(missions::kCatalogue.begin(), missions::kCatalogue.end(), all.begin());
    all.back() = {missions::kCount + 1, "Old Town", fixture_mission, "The fixture's hint."};
    return all;
}();
static_assert(missions::well_formed(kWithEleventh));

class Catalogue : public uw::testing::GameTest {
protected:
    Catalogue() {
        register_content(engine, kWithEleventh);
        LevelManager::Instance.reset();
    }
    ~Catalogue() override { LevelManager::Instance.reset(); }

    void start_mission(int32_t level) {
        GameManager::Instance().CurrentLevel = level;
        Preferences::Instance().set_Level(level);
        engine.load_scene(4);
        engine.step();
    }
    uw::GameObject* find(const std::string& path) { return engine.active_scene()->find_path(path); }
    bool active(const std::string& path) {
        uw::GameObject* o = find(path);
        return o && o->active_in_hierarchy();
    }
    bool run_until(const std::function<bool()>& done, double seconds) {
        const double end = engine.real_time() + seconds;
        while (!done() && engine.real_time() < end) engine.step();
        return done();
    }
    void end_mission(const char* status) {
        GameManager& game = GameManager::Instance();
        if (std::string(status) == "Win")
            game.Objectives = 0;
        else
            game.GameStatus = status;
        LevelManager::Instance->LevelCheck();
    }
};

TEST_F(Catalogue, TheEleventhMissionIsOnTheCarousel) {
    engine.load_scene(2);
    engine.step();
    for (int n = 1; n <= 11; ++n)
        EXPECT_NE(find("Canvas/Carousel/Strip/Level" + std::to_string(n)), nullptr) << n;
    EXPECT_EQ(find("Canvas/Carousel/Strip/Level12"), nullptr);
}

TEST_F(Catalogue, TheEleventhMissionIsBuiltAndEndsTheGame) {
    start_mission(10);
    LevelManager& m = *LevelManager::Instance;
    ASSERT_EQ(m.Levels.size(), 11u);
    EXPECT_EQ(m.LastLevel, 11);
    // Mission 10 is no longer the last: it ends on the mission panel and
    // leads on to the next.
    end_mission("Win");
    ASSERT_TRUE(run_until([&] { return active("Canvas/LevelComplete"); }, 1.5));
    EXPECT_FALSE(active("Canvas/FinalComplete"));
    m.NextLevel();
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 11);

    start_mission(11);
    EXPECT_TRUE(active("Levels/Level11"));
    EXPECT_FALSE(active("Levels/Level10"));
    EXPECT_NE(find("Levels/Level11/Marker"), nullptr);
    EXPECT_TRUE(active("Canvas/WholeInstruction/Mission11"));
    end_mission("Win");
    ASSERT_TRUE(run_until([&] { return active("Canvas/FinalComplete"); }, 1.5));
    EXPECT_FALSE(active("Canvas/LevelComplete"));
}

TEST_F(Catalogue, TheEleventhMissionsHintShowsWhenItIsLost) {
    start_mission(11);
    end_mission("Loose");
    ASSERT_TRUE(run_until([&] { return active("Canvas/LevelFailed"); }, 1.5));
    auto* why = find("Canvas/LevelFailed/Info")->get_component<uw::Button>();
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(why->click(), "");
    EXPECT_TRUE(active("Canvas/LevelFailed/Info11"));
}

}  // namespace

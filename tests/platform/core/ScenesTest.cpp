#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "support/Probe.h"

using namespace uw;
using namespace uw::testing;

namespace {

void two_scenes(Engine& e) {
    e.scenes().add(1, "Menu", [](Scene& s) {
        auto& o = s.create_object("Menu");
        o.add_component<Probe>().label = "menu";
    });
    e.scenes().add(2, "Mission", [](Scene& s) {
        auto& o = s.create_object("Mission");
        o.set_tag("GameController");
        o.add_component<Probe>().label = "mission";
    });
}

TEST(Scenes, SyncLoadReplacesTheSceneAtTheNextFrameBoundary) {
    Engine engine;
    two_scenes(engine);
    journal().clear();
    EXPECT_EQ(engine.active_scene_index(), -1);
    engine.load_scene(1);
    EXPECT_EQ(engine.active_scene_index(), -1);
    engine.step();
    EXPECT_EQ(engine.active_scene_index(), 1);
    engine.load_scene(2);
    engine.step();
    EXPECT_EQ(engine.active_scene_index(), 2);
    EXPECT_EQ(journal(), (std::vector<std::string>{"menu:create", "menu:enable", "menu:start", "menu:disable",
                                                   "menu:destroy", "mission:create", "mission:enable",
                                                   "mission:start"}));
    ASSERT_NE(engine.active_scene()->find_with_tag("GameController"), nullptr);
    engine.load_scene(9);
    EXPECT_EQ(engine.log().lines().back().text, "scene 9 is not in the build");
}

TEST(Scenes, AsyncLoadReportsProgressInRealTimeThenSwitches) {
    EngineOptions options;
    options.load_time = 0.5;
    Engine engine(options);
    two_scenes(engine);
    engine.load_scene(1);
    engine.step();
    engine.set_time_scale(0);  // a load goes on while the game is paused
    AsyncLoad load = engine.load_scene_async(2);
    std::vector<float> progress;
    while (!load->is_done()) {
        engine.step();
        progress.push_back(load->progress());
        ASSERT_LT(progress.size(), 100u);
    }
    // 0.5 s at 60 frames a second: 30 frames rising to 0.9, then the switch.
    ASSERT_EQ(progress.size(), 31u);
    EXPECT_NEAR(progress[0], 0.9f / 30, 1e-4f);
    EXPECT_NEAR(progress[14], 0.45f, 1e-4f);
    EXPECT_NEAR(progress[29], 0.9f, 1e-4f);
    EXPECT_FLOAT_EQ(progress[30], 1.0f);
    for (size_t i = 1; i < 30; ++i) EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_EQ(engine.active_scene_index(), 2);
}

TEST(Scenes, ASequenceWaitingForALoadOfItsOwnSceneEndsWithIt) {
    Engine engine;
    two_scenes(engine);
    engine.load_scene(1);
    engine.step();
    std::vector<std::string> events;
    auto* menu = engine.active_scene()->find_first<Probe>();
    auto leave = [&](Engine& e) -> Sequence {
        AsyncLoad load = e.load_scene_async(2);
        co_await wait_until_loaded(load);
        events.push_back("never: the owner is gone with its scene");
    };
    menu->start_sequence(leave(engine));
    // The engine's own sequences outlive scenes.
    auto watch = [&](Engine& e) -> Sequence {
        AsyncLoad load = e.load_scene_async(2);
        co_await wait_until_loaded(load);
        events.push_back("loaded " + std::to_string(e.active_scene_index()));
    };
    engine.start_sequence(watch(engine));
    engine.run_for(1.0);
    EXPECT_EQ(events, std::vector<std::string>{"loaded 2"});
}

// The same seed and the same inputs give the same log, byte for byte.
TEST(Scenes, TwoIdenticalRunsWriteTheSameLog) {
    auto run_once = [](uint64_t seed) {
        EngineOptions options;
        options.seed = seed;
        Engine engine(options);
        engine.scenes().add(0, "Dice", [](Scene& s) {
            class Dice : public Probe {
            public:
                void on_frame() override {
                    Engine& e = Engine::current();
                    if (e.frame() % 7 == 0)
                        debug_log(std::to_string(e.random().range(0, 6)) + " " +
                                  format_float(e.random().range(0.0f, 1.0f)));
                }
            };
            s.create_object("Dice").add_component<Dice>();
        });
        engine.load_scene(0);
        engine.run_for(2.0);
        std::string out;
        for (auto& l : engine.log().lines()) out += Log::format(l) + "\n";
        return out;
    };
    const std::string a = run_once(42), b = run_once(42), c = run_once(43);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Random, RangesKeepTheirBounds) {
    Random r(7);
    bool saw_low = false;
    for (int i = 0; i < 10000; ++i) {
        const int32_t v = r.range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "an integer from [a, b) never equals b";
        saw_low |= v == 0;
        const float f = r.range(2.0f, 2.5f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 2.5f);
    }
    EXPECT_TRUE(saw_low);
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 2), 5);
    EXPECT_EQ(r.range(-3, -2), -3);
}

}  // namespace

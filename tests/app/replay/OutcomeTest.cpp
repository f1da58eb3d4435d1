// How a session ended, as the replay tells it: the missions won and lost in
// the order they ended, and the coins against the start.
#include "app/replay/Outcome.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "profile/TestHooks.h"

namespace {

class SessionOutcome : public ::testing::Test {
public:
    uw::Engine engine;
    replay::Outcome* outcome = nullptr;

    SessionOutcome() {
        forget_profile_singletons_for_tests();
        engine.install<uw::SettingsStore>(std::make_unique<uw::MemoryStore>()).set_int("COINS_EARNED", 1000);
        outcome = &replay::Outcome::watch(engine);
    }
    ~SessionOutcome() override { forget_profile_singletons_for_tests(); }

    // The mission ends (or goes on) as the game's status says, for a frame.
    void status(int mission, std::optional<std::string> s) {
        GameManager::Instance().CurrentLevel = mission;
        GameManager::Instance().GameStatus = std::move(s);
        engine.step();
    }
};

TEST_F(SessionOutcome, MissionsWonAndLostInTheirOrderAndTheCoinsAgainstTheStart) {
    EXPECT_EQ(outcome->text(), "no mission won or lost; 1000 coins (as many as at the start)");
    status(1, "Win");
    status(1, "Win");  // still the same end
    status(2, std::nullopt);
    status(2, "Loose");
    status(2, "asc");  // revived
    status(2, "Win");
    engine.service<uw::SettingsStore>().set_int("COINS_EARNED", 13000);
    EXPECT_EQ(outcome->text(),
              "mission 1 won, mission 2 lost, mission 2 won; 13000 coins (12000 more than at the start)");
    engine.service<uw::SettingsStore>().set_int("COINS_EARNED", 400);
    EXPECT_EQ(outcome->text().substr(outcome->text().find(';')), "; 400 coins (600 fewer than at the start)");
}

TEST_F(SessionOutcome, ALongSessionNamesItsFirstMissionsAndCountsTheRest) {
    for (int i = 0; i < 30; ++i) {
        status(1 + i % 10, i % 7 == 6 ? "Loose" : "Win");
        status(1, std::nullopt);
    }
    const std::string text = outcome->text();
    EXPECT_NE(text.find("mission 10 won, mission 1 won"), std::string::npos) << text;
    EXPECT_NE(text.find(", then 8 more won and 2 more lost; 1000 coins"), std::string::npos) << text;
    EXPECT_LT(text.size(), 400u);
}

}  // namespace

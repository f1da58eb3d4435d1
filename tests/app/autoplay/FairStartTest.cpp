// Fights start fair: in every mission, with every set-up, the player is
// not hit before its gunfight starts, neither standing on its spawn under
// the briefing nor walking the way the mission asks (the bot's walkthrough)
// up to the moment the fight begins; the guns that fire before any fight
// (missions 7, 9 and 10) stand out of reach of both.

#include <gtest/gtest.h>

#include <string>

#include "app/autoplay/Autoplay.h"
#include "app/autoplay/Skills.h"
#include "app/autoplay/Walkthroughs.h"
#include "content/Content.h"
#include "content/missions/Catalogue.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "support/GameFixture.h"

namespace {

class FairStart : public uw::testing::GameTest {
protected:
    FairStart() {
        engine.set_frame_time(autoplay::kFrameTime);
        register_content(engine);
    }
    ~FairStart() override { LevelManager::Instance.reset(); }

    uw::CharacterHealth* health(int32_t setup) {
        uw::GameObject* c = bot.find("Players/Player" + std::to_string(setup) + "/Character");
        return c ? c->get_component<uw::CharacterHealth>() : nullptr;
    }

    autoplay::Bot bot{engine};
};

TEST_F(FairStart, NoPlayerIsHitBeforeItsGunfightStarts) {
    for (const missions::Entry& m : missions::kCatalogue)
        for (int32_t setup = 1; setup <= 3; ++setup) {
            SCOPED_TRACE("mission " + std::to_string(m.number) + ", set-up " + std::to_string(setup));
            reinstall_game();
            LevelManager::Instance.reset();
            GameManager::Instance().CurrentLevel = m.number;
            Preferences::Instance().set_CurrentPlayer(setup);
            engine.load_scene(4);
            engine.step();
            GameManager& game = GameManager::Instance();
            bool hit_early = false;
            const auto watch = [&] {
                uw::CharacterHealth* h = health(setup);
                if (!game.isGameStart && h && h->health() < h->max_health) hit_early = true;
                return game.isGameStart;
            };
            // The briefing read for a while on the spawn.
            const double read_until = engine.time() + 10;
            while (engine.time() < read_until) {
                bot.frame();
                watch();
            }
            const std::string briefing = "Canvas/WholeInstruction/Mission" + std::to_string(m.number);
            if (bot.showing(briefing)) {
                EXPECT_EQ(bot.click(briefing + "/Close"), "");
            }
            // The way the mission asks, up to the fight.
            const autoplay::Walkthrough* w = autoplay::walkthrough_for(m.number);
            ASSERT_NE(w, nullptr);
            for (const autoplay::WalkStep& s : w->steps) {
                if (game.isGameStart || hit_early) break;
                autoplay::play_step(bot, s, 120, watch);
            }
            EXPECT_FALSE(hit_early);
        }
}

}  // namespace

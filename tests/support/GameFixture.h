#pragma once
// The game as a fresh installation starts it: the engine on an empty
// in-memory settings store, the recording ad and analytics models, no
// profile, balance or game state yet (the singletons are forgotten before
// and after each test), and a stand-in empty scene at each of the game's
// build indices, so that every load has somewhere to go.

#include <memory>
#include <string>

#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/RecordingAdService.h"
#include "platform/store/SettingsStore.h"
#include "profile/SceneIndex.h"
#include "profile/TestHooks.h"
#include "support/EngineFixture.h"

namespace uw::testing {

class GameTest : public EngineTest {
protected:
    explicit GameTest(std::unique_ptr<MemoryStore> fresh_store = std::make_unique<MemoryStore>())
        : store(engine.install<SettingsStore>(std::move(fresh_store))) {
        engine.install<AdService>(std::make_unique<RecordingAdService>(engine));
        engine.install<AnalyticsService>(std::make_unique<RecordingAnalytics>());
        forget_profile_singletons_for_tests();
        for (int index : scene_index::kGame) engine.scenes().add(index, "Empty", [](Scene&) {});
    }
    ~GameTest() override { forget_profile_singletons_for_tests(); }

    // The game is closed and started again: the store keeps what was saved,
    // the profile, balance and game state are read anew.
    static void restart_game() { forget_profile_singletons_for_tests(); }
    // As if the game had just been installed: nothing saved, nothing read.
    void reinstall_game() {
        store.delete_all();
        restart_game();
    }
    int32_t stored(const std::string& key) const { return store.get_int(key, -999); }
    RecordingAdService& ads() { return static_cast<RecordingAdService&>(engine.service<AdService>()); }
    RecordingAnalytics& analytics() {
        return static_cast<RecordingAnalytics&>(engine.service<AnalyticsService>());
    }

    SettingsStore& store;
};

}  // namespace uw::testing

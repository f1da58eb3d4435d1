#pragma once
// A running engine on an empty in-memory store, with the recording ad and
// analytics models, a fresh profile, and empty scenes at the build indices
// the front end loads, so that every load has somewhere to go.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/services/Analytics.h"
#include "platform/services/RecordingAdService.h"
#include "platform/store/SettingsStore.h"
#include "profile/TestHooks.h"

class FrontendTest : public ::testing::Test {
protected:
    FrontendTest()
        : store(engine.install<uw::SettingsStore>(std::make_unique<uw::MemoryStore>())),
          ads(engine.install<uw::AdService>(std::make_unique<uw::RecordingAdService>(engine))) {
        engine.install<uw::AnalyticsService>(std::make_unique<uw::RecordingAnalytics>());
        forget_profile_singletons_for_tests();
        for (int i = 0; i <= 4; ++i) engine.scenes().add(i, "Empty", [](uw::Scene&) {});
    }
    ~FrontendTest() override { forget_profile_singletons_for_tests(); }

    // Builds a scene with `build` and makes it the running one.
    uw::Scene& run(const std::function<void(uw::Scene&)>& build, int index) {
        auto scene = std::make_unique<uw::Scene>(index, "Test");
        build(*scene);
        return engine.run_scene(std::move(scene));
    }
    // Steps whole frames until game time reaches `t`.
    void run_until(double t) {
        while (engine.time() < t - 1e-9) engine.step();
    }
    uw::RecordingAdService& recording() { return static_cast<uw::RecordingAdService&>(ads); }
    bool logged(std::string_view text) const { return engine.log().contains(text); }

    uw::Engine engine;
    uw::SettingsStore& store;
    uw::AdService& ads;
};

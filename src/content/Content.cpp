#include "content/Content.h"

#include "content/DemoScene.h"
#include "content/LoadingScene.h"
#include "content/MissionScene.h"
#include "content/ScenarioFixture.h"
#include "platform/Engine.h"
#include "profile/GameCurrency.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "profile/ProfileRules.h"

void register_content(uw::Engine& engine) {
    auto& scenes = engine.scenes();
    scenes.add(0, "Demo", build_demo_scene);
    register_loading_scene(engine);
    register_mission_scene(engine);
    install_profile_rules(engine);
    register_scenario_fixtures(scenes);
    // Descriptions are made on first use; scripts name the singletons before
    // the game has touched them.
    Preferences::static_type();
    GameCurrency::static_type();
    GameManager::static_type();
}

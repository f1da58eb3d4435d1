#include "content/Content.h"

#include "combat/CombatRules.h"
#include "content/GameSettings.h"
#include "content/LoadingScene.h"
#include "content/MainMenuScene.h"
#include "content/MissionScene.h"
#include "content/MissionSelectScene.h"
#include "content/VehicleSelectScene.h"
#include "content/VehicleStreet.h"
#include "frontend/AssetsLoadingScript.h"
#include "frontend/BusSelection.h"
#include "frontend/Checktrigger.h"
#include "frontend/ConsentPanel.h"
#include "frontend/LevelSelect.h"
#include "frontend/MainMenu.h"
#include "frontend/ObjectiveOnScript.h"
#include "frontend/RateSystem.h"
#include "frontend/Scale.h"
#include "frontend/StoreManager.h"
#include "frontend/mystore.h"
#include "platform/core/Engine.h"
#include "profile/GameCurrency.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "profile/ProfileRules.h"
#include "profile/SceneIndex.h"
#include "vehicles/BikeCameraRules.h"

void register_content(uw::Engine& engine, std::span<const missions::Entry> catalogue) {
    auto& scenes = engine.scenes();
    register_loading_scene(engine);
    scenes.add(scene_index::kMainMenu, "MainMenu", build_main_menu_scene);
    const int count = static_cast<int>(catalogue.size());
    scenes.add(scene_index::kLevelSelection, "LevelSelection",
               [count](uw::Scene& s) { build_mission_select_scene(s, count); });
    scenes.add(scene_index::kVehicleSelection, "VehicleSelection", build_vehicle_select_scene);
    register_mission_scene(engine, catalogue);
    install_profile_rules(engine);
    install_vehicle_rules(engine);
    install_combat_rules(engine);
    apply_game_settings(engine);
    register_vehicle_street(scenes);
    // Descriptions are made on first use; scripts name the singletons and
    // statics before the game has touched them.
    Preferences::static_type();
    GameCurrency::static_type();
    GameManager::static_type();
    AssetsLoadingScript::static_type();
    ConsentPanel::static_type();
    MainMenu::static_type();
    LevelSelect::static_type();
    Checktrigger::static_type();
    Scale::static_type();
    BusSelection::static_type();
    StoreManager::static_type();
    mystore::static_type();
    ObjectiveOnScript::static_type();
    RateSystem::static_type();
}

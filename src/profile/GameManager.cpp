#include "profile/GameManager.h"

#include "platform/core/Engine.h"

namespace {

GameManager* g_state = nullptr;

[[maybe_unused]] const uw::TypeInfo& g_described = GameManager::static_type();

GameManager::LevelChecker g_level_checker = nullptr;

}  // namespace

GameManager& GameManager::Instance() {
    if (!g_state) g_state = new GameManager();  // lives as long as the process
    return *g_state;
}

void GameManager::forget_instance_for_tests() {
    // References obtained from Instance() before this call are left dangling.
    delete g_state;
    g_state = nullptr;
}

void GameManager::set_level_checker(LevelChecker check) { g_level_checker = check; }

void GameManager::LevelCheck() {
    uw::Engine& engine = uw::Engine::current();
    const uw::Scene* scene = engine.active_scene();
    uw::GameObject* controller = scene ? scene->find_with_tag("GameController") : nullptr;
    if (!controller || !g_level_checker || !g_level_checker(*controller))
        engine.log().error("GameManager.LevelCheck: no LevelManager on an object tagged \"GameController\"");
}

UW_DESCRIBE(GameManager, uw::NoBase) {
    using G = GameManager;
    d.field("vehicleSelected", &G::vehicleSelected)
        .field("CurrentLevel", &G::CurrentLevel)
        .field("GameStatus", &G::GameStatus)
        .field("CurrentTime", &G::CurrentTime)
        .field("Objectives", &G::Objectives)
        .field("car", &G::car)
        .field("bike", &G::bike)
        .field("headShootBonus", &G::headShootBonus)
        .field("isAutoAim", &G::isAutoAim)
        .field("isAutoHeadShoot", &G::isAutoHeadShoot)
        .field("isAutoReload", &G::isAutoReload)
        .field("isGameStart", &G::isGameStart)
        .field("bikeName", &G::bikeName)
        .field("storyNo", &G::storyNo)
        .op("LevelCheck", &G::LevelCheck)
        .singleton(&G::Instance);
}

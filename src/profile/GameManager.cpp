/*
 * Keeps the process's single game state, exposes its fields by name through the description, and
 * passes LevelCheck on to the running scene. That call goes through the engine by operation name,
 * so this code needs no header of the class it reaches.
 */
#include "profile/GameManager.h"

#include "platform/core/Engine.h"

namespace {

GameManager* g_state = nullptr;

[[maybe_unused]] const uw::TypeInfo& g_described = GameManager::static_type();

// By description name: the mission manager lives in a layer above this one.
uw::Component* find_component_named(const uw::GameObject& o, std::string_view type_name) {
    // Each component's chain of base types is climbed, so a class derived from the named one
    // matches too. The first match in component order is returned.
    for (const auto& c : o.components())
        for (const uw::TypeInfo* t = &c->type(); t; t = t->base)
            if (t->name == type_name) return c.get();
    return nullptr;
}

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

void GameManager::LevelCheck() {
    uw::Engine& engine = uw::Engine::current();
    const uw::Scene* scene = engine.active_scene();
    const uw::GameObject* controller = scene ? scene->find_with_tag("GameController") : nullptr;
    uw::Component* manager = controller ? find_component_named(*controller, "LevelManager") : nullptr;
    // No active scene, no tagged object and no matching component all end up here as null, with
    // one log entry and no call made.
    if (!manager) {
        engine.log().error("GameManager.LevelCheck: no LevelManager on an object tagged \"GameController\"");
        return;
    }
    // An empty string means that the call succeeded; otherwise the text is logged.
    const std::string wrong = engine.call_operation(*manager, "LevelCheck", uw::Value(), nullptr, false);
    if (!wrong.empty()) engine.log().error("GameManager.LevelCheck: " + wrong);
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

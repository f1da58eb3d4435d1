#include "content/Content.h"

#include "content/DemoScene.h"
#include "content/ScenarioFixture.h"
#include "platform/Engine.h"

void register_content(uw::Engine& engine) {
    auto& scenes = engine.scenes();
    scenes.add(0, "Demo", build_demo_scene);
    register_scenario_fixtures(scenes);
}

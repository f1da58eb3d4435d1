#include "content/Content.h"

#include "content/DemoScene.h"
#include "content/LoadingScene.h"
#include "platform/Engine.h"
#include "profile/ProfileRules.h"

void register_content(uw::Engine& engine) {
    auto& scenes = engine.scenes();
    scenes.add(0, "Demo", build_demo_scene);
    register_loading_scene(engine);
    install_profile_rules(engine);
}

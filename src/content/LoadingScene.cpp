#include "content/LoadingScene.h"

#include "platform/Engine.h"
#include "profile/LockInApps.h"

void build_loading_scene(uw::Scene& scene) {
    // The first object of the scene, so that its creation comes first.
    scene.create_object("LockInApps").add_component<LockInApps>();
}

void register_loading_scene(uw::Engine& engine) { engine.scenes().add(0, "Loading", build_loading_scene); }

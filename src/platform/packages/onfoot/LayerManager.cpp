#include "platform/packages/onfoot/LayerManager.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace uw {

UW_DESCRIBE(LayerManager, Component) {
    d.field("character_layer", &LayerManager::character_layer)
        .field("ragdoll_layer", &LayerManager::ragdoll_layer)
        .field("player_layer", &LayerManager::player_layer)
        .field("sight_layer", &LayerManager::sight_layer);
}

LayerManager* LayerManager::find() {
    Engine* e = Engine::current_or_null();
    Scene* s = e ? e->active_scene() : nullptr;
    return s ? s->find_first<LayerManager>() : nullptr;
}

void LayerManager::on_create() {
    PhysicsWorld& world = engine().service<PhysicsWorld>();
    matrix_before_ = world.layer_matrix();
    changed_matrix_ = true;
    world.set_layer_name(character_layer, "Character");
    world.set_layer_name(ragdoll_layer, "Ragdoll");
    world.ignore_layer_collision(character_layer, ragdoll_layer);
    world.set_layer_name(player_layer, "Player");
    world.set_layer_name(sight_layer, "Sight");
    for (int layer = 0; layer < kLayerCount; ++layer)
        if (layer != player_layer && layer != ragdoll_layer) world.ignore_layer_collision(sight_layer, layer);
}

void LayerManager::on_destroy() {
    // Without this check, a manager that was never created would overwrite the world's matrix with
    // its empty one.
    if (!changed_matrix_) return;
    if (PhysicsWorld* world = PhysicsWorld::find()) world->set_layer_matrix(matrix_before_);
}

void LayerManager::set_ragdoll(Collider& c) {
    GameObject& o = c.game_object();
    // Only the first move is recorded. A second call would save the ragdoll layer as the original,
    // and restoring would leave the object there. Entries are per object, so its colliders share
    // one.
    if (!moved(c)) saved_.push_back({Ref<GameObject>(&o), o.layer()});
    o.set_layer(ragdoll_layer);
}

void LayerManager::restore_collision_settings(Collider& c) {
    GameObject& o = c.game_object();
    auto it =
        std::find_if(saved_.begin(), saved_.end(), [&](const Saved& s) { return s.object.get() == &o; });
    if (it == saved_.end()) return;
    o.set_layer(it->layer);
    saved_.erase(it);
}

bool LayerManager::moved(const Collider& c) const {
    const GameObject* o = &c.game_object();
    return std::any_of(saved_.begin(), saved_.end(), [o](const Saved& s) { return s.object.get() == o; });
}

}  // namespace uw

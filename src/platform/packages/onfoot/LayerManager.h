#pragma once
// The character package's layers: characters on one layer, the bodies of
// the dead on another that characters walk through, and the turrets'
// sights on one of their own that meets only the player's layer (where the
// scene puts whatever may carry the turrets' target tag: the player's
// character, the vehicles it drives) and the bodies of the dead, which the
// player's own may come to be: a sight has nothing to do with anyone else,
// and a crowd of gunmen need not weigh each other's sights. It sets the
// collision matrix up when created and puts the matrix back as it found it
// when it goes (with its scene), and it moves a collider to the ragdoll
// layer and back on request, remembering where the collider came from.

#include <vector>

#include "platform/core/Describe.h"
#include "platform/physics/PhysicsWorld.h"

namespace uw {

class Collider;

class LayerManager : public Component {
    UW_COMPONENT(LayerManager)
public:
    static constexpr int32_t kPlayerLayer = 10;
    static constexpr int32_t kSightLayer = 11;

    int32_t character_layer = 8;
    int32_t ragdoll_layer = 9;
    int32_t player_layer = kPlayerLayer;
    int32_t sight_layer = kSightLayer;

    // The first layer manager of the running scene, if any.
    static LayerManager* find();

    void set_ragdoll(Collider& c);
    // Back to the layer it had before the layer manager moved it; a
    // collider it never moved stays as it is.
    void restore_collision_settings(Collider& c);
    bool moved(const Collider& c) const;

    void on_create() override;
    void on_destroy() override;

private:
    struct Saved {
        Ref<GameObject> object;
        int layer;
    };
    std::vector<Saved> saved_;
    PhysicsWorld::LayerMatrix matrix_before_{};
    bool changed_matrix_ = false;
};

}  // namespace uw

#pragma once
// A shot in flight: it moves straight on at its speed each physics step,
// damages the health it runs into (or pushes a loose body), and is gone on
// the hit or at the end of its lifetime. Its shooter's own colliders do not
// stop it, nor do triggers. A shot that starts inside something, or
// touching it, hits that at once.

#include "platform/core/Describe.h"
#include "platform/physics/Physics.h"

namespace uw {

struct ProjectileSettings {
    UW_RECORD(ProjectileSettings)
    float speed = 40;
    float damage = 10;
    float impact_force = 2;
    float lifetime = 3;
};

class Projectile : public Component {
    UW_COMPONENT(Projectile)
public:
    ProjectileSettings settings;
    Vec3 direction{0, 0, 1};
    Ref<GameObject> shooter;

    void on_start() override;
    void on_physics_step() override;

private:
    double born_ = 0;
    bool done_ = false;
};

}  // namespace uw

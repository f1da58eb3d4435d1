#include "platform/packages/onfoot/Effects.h"

#include "platform/core/Engine.h"
#include "platform/view/Look.h"

namespace uw {

GameObject* spawn_effect(const std::string& name, Vec3 position, Quat rotation, float lifetime) {
    if (name.empty()) return nullptr;
    Scene* scene = engine().active_scene();
    if (!scene || !scene->running()) return nullptr;
    GameObject& o = scene->create_object(name);
    o.transform().set_position(position);
    o.transform().set_rotation(rotation);
    engine().destroy(o, lifetime);
    if (const auto* looks = engine().find_service<LookLibrary>()) looks->attach(o, name);
    return &o;
}

}  // namespace uw

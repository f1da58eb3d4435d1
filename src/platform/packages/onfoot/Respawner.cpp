/*
 * Puts a character at a given pose, or where it stands, and revives the health components on it
 * and below before raising the event, so that listeners find it placed and alive.
 */
#include "platform/packages/onfoot/Respawner.h"

#include "platform/core/Engine.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/ObjectEvents.h"

namespace uw {

UW_DESCRIBE(Respawner, Component) {
    d.field("character", &Respawner::character).op("Spawn", &Respawner::spawn);
}

bool Respawner::spawn() {
    const Transform& t = target().transform();
    return spawn_at(t.position(), t.rotation());
}

bool Respawner::spawn_at(Vec3 position, Quat rotation) {
    GameObject& c = target();
    // Refused before anything is changed or raised.
    if (!c.active_in_hierarchy()) return false;
    c.transform().set_position(position);
    c.transform().set_rotation(rotation);
    for (CharacterHealth* h : c.get_components_in_children<CharacterHealth>()) h->respawned();
    ObjectEvents::get().raise(c, "OnRespawn", {0, position, {}, Ref<GameObject>(&c)});
    return true;
}

}  // namespace uw

#pragma once
// Brings a character back: places it, makes its health alive again and
// raises "OnRespawn" on the character's object. An inactive character is
// not respawned.

#include "platform/core/Describe.h"

namespace uw {

class Respawner : public Component {
    UW_COMPONENT(Respawner)
public:
    Ref<GameObject> character;  // none: this object

    // Where the character stands now.
    bool spawn();
    bool spawn_at(Vec3 position, Quat rotation);

    GameObject& target() const { return character ? *character : game_object(); }
};

}  // namespace uw

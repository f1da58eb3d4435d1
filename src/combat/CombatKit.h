#pragma once
// Small pieces the combat components share.

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace combat {

// The player character of the chosen set-up: element `CurrentPlayer` - 1 of
// a character's list of players. A list too short for the vehicle is a
// fault of the scene: logged, and the character has no target.
uw::Ref<uw::GameObject> chosen_player(const std::vector<uw::Ref<uw::GameObject>>& players,
                                      const uw::Component& who);

// A part a character cannot do without; a missing one is a missing
// reference (logged, and the rest of the step skipped).
template <class T>
T& part(const uw::GameObject& o) {
    return uw::Ref<T>(o.get_component<T>()).deref();
}

// How a transform reads in diagnostic lines: "Name (Transform)".
std::string transform_text(const uw::GameObject* o);

}  // namespace combat

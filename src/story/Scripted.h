#pragma once
// The scripted scenes run on timelines that must go on to their end: a
// figure or an object missing from the scene data costs the one action
// that needed it (logged, with the component and the action), never the
// rest of the scene, which would leave the player stuck in it.

#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace story {

template <class Fn>
void scripted(const uw::Component& owner, const char* action, Fn&& fn) {
    uw::engine().guarded(&owner, action, std::forward<Fn>(fn));
}

}  // namespace story

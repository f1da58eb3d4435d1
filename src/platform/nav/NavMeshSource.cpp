#include "platform/nav/NavMeshSource.h"

#include "platform/core/Engine.h"
#include "platform/nav/Navigation.h"

namespace uw {

// The navigation of a scene with something to walk on is there from its
// load, not from the first path anyone asks for.
void NavMeshSource::on_create() { engine().service<Navigation>(); }

UW_DESCRIBE(NavMeshSource, Component) { d.field("kind", &NavMeshSource::kind); }

}  // namespace uw

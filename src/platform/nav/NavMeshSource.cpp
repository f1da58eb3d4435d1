#include "platform/nav/NavMeshSource.h"

namespace uw {

UW_DESCRIBE(NavMeshSource, Component) { d.field("kind", &NavMeshSource::kind); }

}  // namespace uw

/*
 * Describes ContactLog as a Component with no fields or operations of its own.
 */
#include "PhysicsFixture.h"

namespace uw::testing {

UW_DESCRIBE(ContactLog, Component) {}

}  // namespace uw::testing

/*
 * Lists the probe's fields and operations under string names for the reflection layer. Wait is a
 * coroutine and is entered as a sequence; the lifecycle hooks and the two step counters are left
 * out.
 */
#include "support/Probe.h"

namespace uw::testing {

UW_DESCRIBE(Probe, Component) {
    d.field("label", &Probe::label)
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("target", &Probe::target)
        .field("numbers", &Probe::numbers)
        .field("last_text", &Probe::last_text)
        .op("Bump", &Probe::Bump)
        .op("Add", &Probe::Add)
        .op("Say", &Probe::Say)
        .op("Aim", &Probe::Aim)
        .op("Twice", &Probe::Twice)
        .seq("Wait", &Probe::Wait);
}

}  // namespace uw::testing

/*
 * Looks for existing marks before adding any, so repeated calls share one component.
 */
#include "combat/HitMarks.h"

UW_DESCRIBE(HitMarks, uw::Component) {
    d.field("headhitt", &HitMarks::headhitt).field("autoaimhit", &HitMarks::autoaimhit);
}

HitMarks& HitMarks::On(uw::GameObject& o) {
    if (HitMarks* m = o.get_component<HitMarks>()) return *m;
    return o.add_component<HitMarks>();
}

/*
 * Shows the objective at start if the shop's first item is no longer locked; otherwise
 * StoreManager calls objectiveOn when it is bought.
 */
#include "frontend/ObjectiveOnScript.h"

#include "frontend/StoreManager.h"

void ObjectiveOnScript::on_create() {
    if (!sM->inAppItems.at(0).getitemstate()) objectiveOn();
}

void ObjectiveOnScript::objectiveOn() { objective->set_active(true); }

UW_DESCRIBE(ObjectiveOnScript, uw::Component) {
    d.field("sM", &ObjectiveOnScript::sM)
        .field("objective", &ObjectiveOnScript::objective)
        .op("objectiveOn", &ObjectiveOnScript::objectiveOn);
}

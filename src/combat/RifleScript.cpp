/*
 * Registers the rifle's one field and adds no behaviour.
 */
#include "combat/RifleScript.h"

UW_DESCRIBE(RifleScript, uw::Component) { d.field("muzel", &RifleScript::muzel); }

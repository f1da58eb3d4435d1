#pragma once
// A mission objective that appears once the first item of the coin shop
// has been bought: at once if it was bought before the mission, or when it
// is bought in the mission's shop.

#include "platform/core/Describe.h"

class StoreManager;

class ObjectiveOnScript : public uw::Component {
    UW_COMPONENT(ObjectiveOnScript)
public:
    uw::Ref<StoreManager> sM;
    uw::Ref<uw::GameObject> objective;

    void objectiveOn();

    void on_create() override;
};

#pragma once
// The arrest of the opening chain: the overlay comes on after 3 s and the
// scene ends itself at 5 s.

#include "platform/core/Describe.h"

class ArrestScene : public uw::Component {
    UW_COMPONENT(ArrestScene)
public:
    uw::Ref<uw::GameObject> fadeout;

    uw::Sequence Arrest();

    void on_create() override;
};

#pragma once
// The play and back controls of the store screen.

#include "platform/core/Describe.h"

class mystore : public uw::Component {
    UW_COMPONENT(mystore)
public:
    void btnPlay();
    void btnBack();
};

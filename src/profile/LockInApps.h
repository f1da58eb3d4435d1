#pragma once
// The first-run defaults: on the very first run (or after the store was
// emptied) it clears the store and writes the locked shop items, the
// starting ammunition and the starting aid charges. It must be created
// before anything else writes to the store, or its reset wipes that out.

#include "platform/core/Describe.h"

class LockInApps : public uw::Component {
    UW_COMPONENT(LockInApps)
public:
    void on_create() override;
};

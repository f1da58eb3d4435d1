#pragma once
// An image of the interface: a sprite by name and a fill amount, which a
// progress bar uses. The fill amount always lies within 0..1, so a bar that
// is ticked past full stays full.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"

namespace uw {

class Image : public Component {
    UW_COMPONENT(Image)
public:
    std::string sprite;

    float fill_amount() const { return fill_; }
    void set_fill_amount(float f);

private:
    float fill_ = 1;
};

}  // namespace uw

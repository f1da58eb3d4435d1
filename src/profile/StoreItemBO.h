#pragma once
// An item of the coin shop: what it costs, its card, and the stored flag
// that says whether the player owns it.

#include <string>

#include "platform/core/Describe.h"
#include "platform/ui/Image.h"

class StoreItemBO {
    UW_RECORD(StoreItemBO)
public:
    // The item's card in the shop: its page, whose child "Button" buys it.
    uw::Ref<uw::Image> itemImage;
    float itemPrice = 0;
    std::string preferenceKey;

    // True while locked (not bought). Never bought, or a store emptied
    // since, reads as locked.
    bool getitemstate() const;
};

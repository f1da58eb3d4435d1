#pragma once
// An item of the coin shop: what it costs, its card, and the stored flag
// that says whether the player owns it.

#include <string>

#include "platform/Describe.h"

class StoreItemBO {
    UW_RECORD(StoreItemBO)
public:
    std::string itemImage;  // the card's sprite
    float itemPrice = 0;
    std::string preferenceKey;

    // True while locked (not bought). Never bought, or a store emptied
    // since, reads as locked.
    bool getitemstate() const;
};

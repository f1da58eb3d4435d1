#pragma once
// An object's icon on the minimap: what kind of icon and in which colour.
// The game shows, hides or destroys it; an item on an inactive object, or
// a disabled one, is off the map too.

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"

namespace uw {

class MapItem : public Component {
    UW_COMPONENT(MapItem)
public:
    std::string icon = "dot";      // the icon's kind: "player", "enemy", "car", "goal", ...
    std::string colour = "white";  // a colour name the drawing understands
    bool shown = true;

    void show() { shown = true; }
    void hide() { shown = false; }
    // Takes the item off the map for good (its object stays).
    void destroy_item();
    bool on_map() const { return shown && is_active_and_enabled(); }
    // The order items were made in, which the map lists them by.
    uint64_t serial() const { return serial_; }

    void on_create() override;

private:
    uint64_t serial_ = 0;
};

}  // namespace uw

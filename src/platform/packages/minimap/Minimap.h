#pragma once
// The minimap: a top-down view around a followed target (the player on
// foot, the car being driven), switchable at any time. It lists the items
// within its range of the target in map coordinates: x to the right and y
// up the map, in metres from the target, either north up (world x and z as
// they are) or turned with the target's heading so that straight ahead is
// up.
//
// The list comes in a fixed order, the order the items were made in, so
// icons drawn one over the other do not swap places as things move.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/core/Service.h"
#include "platform/math/Math.h"

namespace uw {

class Engine;
class MapItem;

struct MapEntry {
    Ref<MapItem> item;
    std::string icon;
    std::string colour;
    Vec2 position{};     // metres from the target, on the map
    float heading = 0;   // degrees clockwise from map up, in [0, 360)
    float distance = 0;  // metres from the target on the ground plane
};

class Minimap : public Component {
    UW_COMPONENT(Minimap)
public:
    Ref<GameObject> target;
    float range = 50;                 // metres around the target
    bool rotate_with_target = false;  // false: north up

    void set_target(Ref<GameObject> t) { target = t; }
    // What is on the map now: shown items on active objects within range
    // of the target (its own item included, at the centre). Empty without
    // a target.
    std::vector<MapEntry> visible_items() const;
    int32_t visible_count() const { return static_cast<int32_t>(visible_items().size()); }
};

// Every map item of the engine, in the order they were made.
class MapItems : public Service {
public:
    MapItems() = default;
    explicit MapItems(Engine&) {}
    uint64_t add(MapItem& item);
    std::vector<MapItem*> all() const;
    // Entries kept, gone ones not yet dropped included.
    size_t size() const { return items_.size(); }

private:
    std::vector<Ref<MapItem>> items_;
    size_t live_after_prune_ = 0;
    uint64_t next_ = 1;
};

}  // namespace uw

/*
 * Enters each item in the engine's MapItems service when it is created and keeps the serial number
 * that the service hands back.
 */
#include "platform/packages/minimap/MapItem.h"

#include "platform/core/Engine.h"
#include "platform/packages/minimap/Minimap.h"

namespace uw {

void MapItem::on_create() { serial_ = engine().service<MapItems>().add(*this); }

// Hidden first, so the item is off the map at once, whenever the engine carries out the
// destruction.
void MapItem::destroy_item() {
    shown = false;
    engine().destroy(*this);
}

UW_DESCRIBE(MapItem, Component) {
    d.field("icon", &MapItem::icon)
        .field("colour", &MapItem::colour)
        .field("shown", &MapItem::shown)
        .property<bool>("onMap", [](MapItem& m) { return m.on_map(); })
        .op("Show", &MapItem::show)
        .op("Hide", &MapItem::hide)
        .op("DestroyItem", &MapItem::destroy_item);
}

}  // namespace uw

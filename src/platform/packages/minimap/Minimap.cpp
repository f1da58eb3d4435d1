/*
 * MapItems keeps references to the items in creation order, and Minimap goes through the live ones
 * on each query, filtering by visibility and distance and converting the rest to map coordinates.
 * Nothing is cached between queries, so a change of target or range shows in the next one.
 */
#include "platform/packages/minimap/Minimap.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/packages/minimap/MapItem.h"

namespace uw {

namespace {
float wrap_degrees(float d) {
    // fmod keeps the sign, so -90 comes out as 270. Adding 360 to a tiny negative value can round
    // to 360 itself, which becomes 0 to stay inside the range.
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    return d >= 360.0f ? 0.0f : d;
}
}  // namespace

std::vector<MapEntry> Minimap::visible_items() const {
    std::vector<MapEntry> out;
    GameObject* t = target.get();
    Engine* e = Engine::current_or_null();
    if (!t || !e) return out;
    const MapItems* items = e->find_service<MapItems>();
    if (!items) return out;
    const Vec3 centre = t->transform().position();
    const float turn = rotate_with_target ? t->transform().euler_angles().y : 0.0f;
    const float c = std::cos(turn * kDegToRad), s = std::sin(turn * kDegToRad);
    for (MapItem* item : items->all()) {
        if (!item->on_map()) continue;
        const Transform& tr = item->transform();
        const Vec3 p = tr.position();
        const float dx = p.x - centre.x, dz = p.z - centre.z;
        const float dist = std::sqrt(dx * dx + dz * dz);
        // Put this way round, the test also drops an item whose distance is NaN; one exactly at
        // the range stays.
        if (!(dist <= range)) continue;
        MapEntry entry;
        entry.item = Ref<MapItem>(item);
        entry.icon = item->icon;
        entry.colour = item->colour;
        // With the target turned 90 degrees, c is 0 and s is 1, so an item 10 metres along world x
        // lands at (0, 10), straight up the map.
        entry.position = {dx * c - dz * s, dx * s + dz * c};
        entry.heading = wrap_degrees(tr.euler_angles().y - turn);
        entry.distance = dist;
        out.push_back(std::move(entry));
    }
    return out;
}

uint64_t MapItems::add(MapItem& item) {
    // Items come and go with spawned things; drop the gone ones before the
    // list doubles, so it stays about as long as what is alive.
    if (items_.size() >= 16 && items_.size() >= 2 * live_after_prune_) {
        std::erase_if(items_, [](const Ref<MapItem>& r) { return r.is_none(); });
        // Sets the next threshold: with 20 left, nothing is pruned until an add finds 40 entries.
        live_after_prune_ = items_.size();
    }
    items_.emplace_back(&item);
    return next_++;
}

std::vector<MapItem*> MapItems::all() const {
    std::vector<MapItem*> out;
    out.reserve(items_.size());
    for (const Ref<MapItem>& r : items_)
        if (MapItem* m = r.get()) out.push_back(m);
    return out;
}

UW_DESCRIBE(Minimap, Component) {
    d.field("target", &Minimap::target)
        .field("range", &Minimap::range)
        .field("rotateWithTarget", &Minimap::rotate_with_target)
        .property<int32_t>("visibleCount", [](Minimap& m) { return m.visible_count(); })
        .op("SetTarget", &Minimap::set_target);
}

}  // namespace uw

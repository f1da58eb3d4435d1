#include "play/MissionKinds.h"

#include <algorithm>

#include "combat/EnemyBehaviour.h"
#include "play/RichText.h"

#include "platform/packages/car/CarController.h"
#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/ItemPickup.h"
#include "platform/packages/onfoot/Projectile.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"

namespace play {

namespace {

constexpr Style kWall{Colour::White, Colour::Default, kPlain};
constexpr Style kZone{Colour::Cyan, Colour::Default, kDim};
constexpr Style kShop{Colour::Green, Colour::Default, kBold};
constexpr Style kCharacter{Colour::White, Colour::Default, kBold};
constexpr Style kDown{Colour::White, Colour::Default, kDim};
constexpr Style kBody{Colour::Yellow, Colour::Default, kPlain};
constexpr Style kPickup{Colour::Green, Colour::Default, kBold};
constexpr Style kShot{Colour::Yellow, Colour::Default, kBold};
constexpr Style kPlayer{Colour::Yellow, Colour::Default, kBold};
constexpr Style kRoad{Colour::Default, Colour::Default, kDim};
constexpr Style kVehicle{Colour::Cyan, Colour::Default, kBold};
constexpr Style kTraffic{Colour::White, Colour::Default, kPlain};

// How long a muzzle flash stays on the map, in game seconds.
constexpr double kFlashSeconds = 0.12;
// A lane is drawn a point a cell; a lane longer than this many cells is
// drawn no further.
constexpr float kMaxLanePoints = 4000;

// A minimap icon as a glyph: by its kind, in its colour.
char32_t icon_glyph(const std::string& icon) {
    struct Icon {
        const char* name;
        char32_t glyph;
    };
    static constexpr Icon kIcons[] = {{"enemy", U'E'}, {"car", U'C'},  {"bike", U'M'},   {"motorbike", U'M'},
                                      {"goal", U'◎'},  {"shop", U'$'}, {"pickup", U'!'}, {"civilian", U'o'}};
    for (const Icon& i : kIcons)
        if (icon == i.name) return i.glyph;
    return U'•';
}

}  // namespace

MapKinds mission_map_kinds() {
    MapKinds kinds;
    // Colliders: the bottom of the table, so whatever else an object is
    // wins over its shape.
    kinds.add<uw::Collider>(kLayerZone, "collider", [](MapPainter& p, const uw::Collider& c) {
        if (!c.enabled()) return;  // not in the world
        const CachedShape& s = p.shape(c);
        if (s.trigger)
            p.footprint(s, U':', kZone, true);
        else if (s.loose())
            p.footprint(s, U'=', kBody, true);
        else
            p.footprint(s, U'#', kWall);
    });
    kinds.add_tag("shop", kLayerZone + 2, "shop zone", [](MapPainter& p, const uw::GameObject& o) {
        bool drawn = false;
        for (const uw::Collider* c : o.get_components<uw::Collider>())
            if (c->enabled()) {
                p.footprint(*c, U'$', kShop, true);
                drawn = true;
            }
        if (!drawn) p.mark(o.transform().position(), U'$', kShop);
    });
    kinds.add<uw::ItemPickup>(kLayerPickup, "pickup", [](MapPainter& p, const uw::ItemPickup& pickup) {
        // Items the game keeps to hand out have no trigger: they lie nowhere.
        for (const uw::Collider* c : pickup.game_object().get_components<uw::Collider>())
            if (c->enabled() && c->is_trigger) {
                p.mark(pickup.transform().position(), U'!', kPickup);
                return;
            }
    });
    kinds.add<uw::CharacterController>(kLayerCharacter - 1, "walker",
                                       [](MapPainter& p, const uw::CharacterController& c) {
                                           p.mark(c.transform().position(), U'o', kCharacter);
                                       });
    kinds.add<uw::CharacterHealth>(
        kLayerCharacter, "character", [](MapPainter& p, const uw::CharacterHealth& h) {
            p.mark(h.transform().position(), h.is_dead() ? U'x' : U'o', h.is_dead() ? kDown : kCharacter);
        });
    // Gunmen and civilians: a gunman red while unhurt, yellow once hit, a
    // cross once down; a civilian walking, running, fallen.
    kinds.add<EnemyBehaviour>(
        kLayerCharacter + 1, "gunman or civilian", [](MapPainter& p, const EnemyBehaviour& e) {
            const uw::CharacterHealth* h =
                e.health ? e.health.get() : e.game_object().get_component<uw::CharacterHealth>();
            const bool down = e.isDead || (h && h->is_dead());
            const bool hurt = h && h->health() < h->max_health;
            if (e.compare_tag("Civilian")) {
                const Colour c = e.isrun ? Colour::Yellow : Colour::Green;
                p.mark(e.transform().position(), down ? U'x' : U'o',
                       {down ? Colour::White : c, Colour::Default, down ? kDim : kBold, 0});
                return;
            }
            p.mark(e.transform().position(), down ? U'x' : U'G',
                   {down   ? Colour::Red
                    : hurt ? Colour::Yellow
                           : Colour::Red,
                    Colour::Default, down ? kDim : kBold, 0});
        });
    kinds.add<uw::Projectile>(kLayerShot, "shot", [](MapPainter& p, const uw::Projectile& shot) {
        p.mark(shot.transform().position(), U'*', kShot);
    });
    kinds.add_extra<uw::ShootableWeapon>(
        kLayerFlash, "muzzle flash", [](MapPainter& p, const uw::ShootableWeapon& w) {
            if (p.time() - w.last_fire_time() > kFlashSeconds || p.time() < w.last_fire_time()) return;
            const uw::GameObject& owner = w.owner();
            p.mark_ahead(owner.transform().position(), owner.transform().forward(), U'*', kShot);
        });
    kinds.add_tag("Player", kLayerPlayer, "player", [](MapPainter& p, const uw::GameObject& o) {
        p.mark(o.transform().position(), heading_arrow(o.transform().forward()), kPlayer);
    });
    // The packages the missions drive: roads, cars and motorbikes, road
    // traffic, the minimap's icons, the screen fade.
    kinds.add<uw::TrafficLane>(kLayerRoad, "road", [](MapPainter& p, const uw::TrafficLane& lane) {
        const float step = p.frame().metres_per_column;
        const float length = lane.length();
        if (!(length > 0) || !(step > 0)) return;
        const float points = std::min(length / step, kMaxLanePoints);
        for (float k = 0; k <= points; ++k) p.mark(lane.position_at(k * step), U'.', kRoad);
    });
    kinds.add<uw::CarController>(kLayerVehicle, "car", [](MapPainter& p, const uw::CarController& car) {
        p.mark(car.transform().position(), U'C', kVehicle);
    });
    kinds.add<uw::MotorbikeController>(kLayerVehicle, "motorbike",
                                       [](MapPainter& p, const uw::MotorbikeController& bike) {
                                           p.mark(bike.transform().position(), U'M', kVehicle);
                                       });
    kinds.add<uw::TrafficCar>(kLayerVehicle - 1, "traffic", [](MapPainter& p, const uw::TrafficCar& car) {
        p.mark(car.transform().position(), U'c', kTraffic);
    });
    kinds.add_extra<uw::MapItem>(kLayerMarker, "map icon", [](MapPainter& p, const uw::MapItem& item) {
        if (!item.on_map() || item.icon == "player") return;
        Colour c = Colour::White;
        colour_by_name(item.colour, c);
        p.mark(item.transform().position(), icon_glyph(item.icon), {c, Colour::Default, kBold, 0});
    });
    kinds.add_effect<uw::ScreenFade>(
        [](MapPainter& p, const uw::ScreenFade& fade) { p.dim(fade.opacity()); });
    return kinds;
}

std::vector<std::string> map_legend() {
    return {
        "↑ you, the way you face   G a gunman (yellow once hit)   o someone",
        "x someone down   # wall   : zone   $ shop   ! item   = crate   . road",
        "C car   M motorbike   c traffic   * a shot   + where your shots land",
        "E ◎ • the minimap's icons: a gunman, a goal, something else",
    };
}

}  // namespace play

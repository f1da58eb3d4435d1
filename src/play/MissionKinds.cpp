#include "play/MissionKinds.h"

#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/ItemPickup.h"
#include "platform/packages/onfoot/Projectile.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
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

// How long a muzzle flash stays on the map, in game seconds.
constexpr double kFlashSeconds = 0.12;

}  // namespace

MapKinds mission_map_kinds() {
    MapKinds kinds;
    // Colliders: the bottom of the table, so whatever else an object is
    // wins over its shape.
    kinds.add<uw::Collider>(kLayerZone, "collider", [](MapPainter& p, const uw::Collider& c) {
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
    return kinds;
}

std::vector<std::string> map_legend() {
    return {
        "↑ you, the way you face   o someone   x someone down",
        "# wall   : zone   $ shop   ! item   = crate   * shot   + where your shots land",
    };
}

}  // namespace play

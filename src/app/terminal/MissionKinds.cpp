#include "app/terminal/MissionKinds.h"

#include <algorithm>
#include <cmath>

#include "app/terminal/RichText.h"
#include "combat/EnemyBehaviour.h"
#include "mission/LevelManager.h"
#include "story/ArrestScene.h"
#include "story/CheckTriggers.h"
#include "story/FightingScene.h"
#include "story/LastScene.h"
#include "story/PoliceScene.h"
#include "vehicles/BikeExit.h"
#include "vehicles/VehicleEnter.h"

#include "platform/anim/Animator.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/motorbike/MotorbikeCamera.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/FollowCamera.h"
#include "platform/packages/onfoot/ItemPickup.h"
#include "platform/packages/onfoot/Projectile.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/packages/onfoot/SimpleTurret.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Canvas.h"
#include "platform/view/Camera.h"

namespace terminal {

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
constexpr Style kTakeover{Colour::Green, Colour::Default, static_cast<uint8_t>(kBold | kReverse)};
constexpr Style kStory{Colour::Magenta, Colour::Default, kBold};
constexpr Style kGoal{Colour::Green, Colour::Default, kBold};
constexpr Style kFight{Colour::Red, Colour::Default, kDim};
constexpr Style kBag{Colour::Yellow, Colour::Default, kBold};
constexpr Style kPolice{Colour::Blue, Colour::Default, kBold};
constexpr Style kFigure{Colour::Magenta, Colour::Default, kBold};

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

// A zone drawn whole in `glyph` where its volumes are in the world, or a
// single mark where it stands when none is.
void zone_in(MapPainter& p, const uw::GameObject& o, char32_t glyph, Style s) {
    bool drawn = false;
    for (const uw::Collider* c : o.get_components<uw::Collider>())
        if (c->enabled()) {
            p.footprint(*c, glyph, s, true);
            drawn = true;
        }
    if (!drawn) p.mark(o.transform().position(), glyph, s);
}

// The story zones by their role, which is their tag.
struct Role {
    const char* tag;
    char32_t glyph;
};
constexpr Role kStoryRoles[] = {{"Boss", U'B'},      {"gangsters", U'g'}, {"drop", U'D'},
                                {"carParked", U'P'}, {"atm", U'A'},       {"Vehicle", U'V'}};

// The figures of a scripted scene stand where their animators are.
void figure(MapPainter& p, const uw::Ref<uw::Animator>& a, Style s) {
    if (a && a->game_object().active_in_hierarchy()) p.mark(a->transform().position(), U'&', s);
}

// The camera that follows the player on foot or on the bike shows nothing
// of a cutscene; any other main camera is the cutscene's own.
const uw::Camera* cutscene_camera() {
    const uw::Camera* c = uw::Camera::main();
    if (!c || c->game_object().get_component<uw::FollowCamera>() ||
        c->game_object().get_component<uw::MotorbikeCamera>())
        return nullptr;
    return c;
}

// Where a camera looks on the ground at height `ground`: where its view
// meets it, not too far off; a camera looking level, a little ahead.
uw::Vec3 view_point(const uw::Camera& c, float ground) {
    const uw::Vec3 from = c.transform().position(), ahead = c.transform().forward();
    constexpr float kFarthest = 40, kAhead = 10;
    if (ahead.y < -0.05f) {
        const float t = std::min((ground - from.y) / ahead.y, kFarthest);
        if (std::isfinite(t) && t > 0) return from + ahead * t;
    }
    uw::Vec3 flat{ahead.x, 0, ahead.z};
    const float len = flat.length();
    return len > 0 && std::isfinite(len) ? from + flat * (kAhead / len) : from;
}

// A cutscene playing on `scene`: the map looks through its camera, or at
// the middle of its figures when it has none.
bool cutscene_focus(const uw::GameObject& scene, uw::Vec3& at) {
    if (const uw::Camera* c = cutscene_camera()) {
        at = view_point(*c, scene.transform().position().y);
        return true;
    }
    uw::Vec3 sum{};
    int n = 0;
    for (const uw::GameObject* child : scene.children())
        if (child->active_in_hierarchy() && !child->get_component<uw::Canvas>()) {
            sum = sum + child->transform().position();
            ++n;
        }
    at = n > 0 ? sum * (1.0f / static_cast<float>(n)) : scene.transform().position();
    return true;
}

// The vehicle a player's tag is on: the object itself or the one it is part of.
const uw::GameObject* driven_vehicle(const uw::GameObject& o, char32_t& glyph) {
    if (const auto* car = o.get_component_in_parent<uw::CarController>()) {
        glyph = U'C';
        return &car->game_object();
    }
    if (const auto* bike = o.get_component_in_parent<uw::MotorbikeController>()) {
        glyph = U'M';
        return &bike->game_object();
    }
    return nullptr;
}

}  // namespace

MapKinds mission_map_kinds() {
    MapKinds kinds;
    // Colliders: the bottom of the table, so whatever else an object is
    // wins over its shape.
    kinds.add<uw::Collider>(kLayerZone, "collider", [](MapPainter& p, const uw::Collider& c) {
        if (!c.enabled()) return;  // not in the world
        const CachedShape& s = p.shape(c);
        // A gun's sight is no place to walk into: drawn, the sights of a
        // few gunmen would cover the zones a mission is played by.
        if (s.trigger && c.game_object().get_component<uw::SimpleTurret>()) return;
        if (s.trigger)
            p.footprint(s, U':', kZone, true);
        else if (s.loose())
            p.footprint(s, U'=', kBody, true);
        else
            p.footprint(s, kWallGlyph, kWall);
    });
    // A gunman's turret follows whoever comes within its sight, a trigger
    // tens of metres round: nothing a player sees on the street, and drawn
    // as a zone it would cover the map.
    kinds.add<uw::SimpleTurret>(kLayerZone + 1, "turret's sight",
                                [](MapPainter&, const uw::SimpleTurret&) {});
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
    // The player: an arrow the way it faces; at the wheel or on a bike, the
    // vehicle in the player's colour with the arrow ahead of it.
    kinds.add_tag("Player", kLayerPlayer, "player", [](MapPainter& p, const uw::GameObject& o) {
        char32_t glyph = 0;
        if (const uw::GameObject* v = driven_vehicle(o, glyph)) {
            const uw::Transform& t = v->transform();
            p.mark(t.position(), glyph, kPlayer.with(kReverse));
            p.mark_ahead(t.position(), t.forward(), heading_arrow(t.forward()), kPlayer);
            return;
        }
        p.mark_clear_of_walls(o.transform().position(), heading_arrow(o.transform().forward()), kPlayer);
    });
    // The story zones by their role; the player's own zones by their tag
    // (the friend's by its name).
    kinds.add<CheckTriggers>(kLayerZone + 3, "story zone", [](MapPainter& p, const CheckTriggers& t) {
        for (const Role& r : kStoryRoles)
            if (t.compare_tag(r.tag)) {
                zone_in(p, t.game_object(), r.glyph, kStory);
                return;
            }
        zone_in(p, t.game_object(), U':', kZone);
    });
    kinds.add_tag("FinishPoint", kLayerZone + 2, "finish point",
                  [](MapPainter& p, const uw::GameObject& o) { zone_in(p, o, U'F', kGoal); });
    kinds.add_tag("FiringStart", kLayerZone + 1, "gunfight start",
                  [](MapPainter& p, const uw::GameObject& o) { zone_in(p, o, U',', kFight); });
    kinds.add_tag("points", kLayerZone + 2, "pickup zone",
                  [](MapPainter& p, const uw::GameObject& o) { zone_in(p, o, U'?', kGoal); });
    kinds.add_name("part1", kLayerZone + 2, "friend's zone",
                   [](MapPainter& p, const uw::GameObject& o) { zone_in(p, o, U'R', kGoal); });
    // What the story reveals, drawn as what it is whether or not it has
    // a minimap icon: the bag, the drop point, the parking place, the cash
    // machine.
    kinds.add_referenced<EnemyBehaviour>(
        kLayerPickup + 1, "bag",
        [](const EnemyBehaviour& e, std::vector<const uw::GameObject*>& out) {
            out.push_back(e.Bagpos.get());
        },
        [](MapPainter& p, const uw::GameObject& bag) { p.mark(bag.transform().position(), U'b', kBag); });
    kinds.add_referenced<CheckTriggers>(
        kLayerPickup + 1, "bag on the ground",
        [](const CheckTriggers& t, std::vector<const uw::GameObject*>& out) {
            out.push_back(t.DrugsBag.get());
        },
        [](MapPainter& p, const uw::GameObject& bag) { p.mark(bag.transform().position(), U'b', kBag); });
    kinds.add_referenced<CheckTriggers>(
        kLayerZone + 4, "drop point",
        [](const CheckTriggers& t, std::vector<const uw::GameObject*>& out) {
            out.push_back(t.dropPos.get());
        },
        [](MapPainter& p, const uw::GameObject& o) { zone_in(p, o, U'D', kStory); });
    kinds.add_referenced<CheckTriggers>(
        kLayerZone + 4, "parking place",
        [](const CheckTriggers& t, std::vector<const uw::GameObject*>& out) {
            out.push_back(t.CarParkingPoint.get());
        },
        [](MapPainter& p, const uw::GameObject& o) { zone_in(p, o, U'P', kStory); });
    kinds.add_referenced<LevelManager>(
        kLayerZone + 4, "cash machine",
        [](const LevelManager& m, std::vector<const uw::GameObject*>& out) {
            out.push_back(m.ATMTrigger.get());
        },
        [](MapPainter& p, const uw::GameObject& o) { zone_in(p, o, U'A', kStory); });
    // The cutscenes: their figures, and the map looking where they play.
    kinds.add_extra<FightingScene>(kLayerCharacter, "street fight",
                                   [](MapPainter& p, const FightingScene& f) {
                                       for (const uw::Ref<uw::Animator>& g : f.gangsters)
                                           figure(p, g, {Colour::Red, Colour::Default, kBold});
                                       figure(p, f.companion, {Colour::Green, Colour::Default, kBold});
                                       figure(p, f.player, kPlayer);
                                   });
    kinds.add_extra<PoliceScene>(kLayerVehicle, "police chase", [](MapPainter& p, const PoliceScene& s) {
        for (const uw::Ref<uw::GameObject>& car : s.policeCars)
            if (car && car->active_in_hierarchy()) p.mark(car->transform().position(), U'C', kPolice);
    });
    kinds.add_extra<ArrestScene>(kLayerCharacter, "arrest", [](MapPainter& p, const ArrestScene& a) {
        for (const uw::GameObject* child : a.game_object().children())
            if (child->active_in_hierarchy() && child->get_component<uw::Animator>())
                p.mark(child->transform().position(), U'&', kFigure);
    });
    kinds.add_focus<FightingScene>(3, "street fight's view", [](const FightingScene& s, uw::Vec3& at) {
        return cutscene_focus(s.game_object(), at);
    });
    kinds.add_focus<PoliceScene>(3, "police chase's view", [](const PoliceScene& s, uw::Vec3& at) {
        if (const uw::Camera* c = cutscene_camera()) {
            at = view_point(*c, s.transform().position().y);
            return true;
        }
        // The chase follows its cars.
        uw::Vec3 sum{};
        int n = 0;
        for (const uw::Ref<uw::GameObject>& car : s.policeCars)
            if (car) {
                sum = sum + car->transform().position();
                ++n;
            }
        at = n > 0 ? sum * (1.0f / static_cast<float>(n)) : s.transform().position();
        return true;
    });
    kinds.add_focus<ArrestScene>(3, "arrest's view", [](const ArrestScene& s, uw::Vec3& at) {
        return cutscene_focus(s.game_object(), at);
    });
    kinds.add_focus<LastScene>(3, "closing scene's view", [](const LastScene& s, uw::Vec3& at) {
        return cutscene_focus(s.game_object(), at);
    });
    // A story zone's own cutscenes (the cash machine's, the gangsters').
    kinds.add_focus<CheckTriggers>(2, "story cutscene's view", [](const CheckTriggers& t, uw::Vec3& at) {
        for (const uw::Ref<uw::GameObject>& cut : {t.ATMCutScene, t.GangstersCutscene})
            if (cut && cut->active_in_hierarchy()) return cutscene_focus(*cut, at);
        return false;
    });

    // The packages the missions drive: roads, cars and motorbikes, road
    // traffic, the minimap's icons, the screen fade.
    kinds.add<uw::TrafficLane>(kLayerRoad, "road", [](MapPainter& p, const uw::TrafficLane& lane) {
        const float step = p.frame().metres_per_column;
        const float length = lane.length();
        if (!(length > 0) || !(step > 0)) return;
        // Waypoint to waypoint, and only the stretches that cross the map:
        // a city's roads run far beyond it.
        const uw::Vec3 low = p.to_world(-2, p.frame().height + 1), high = p.to_world(p.frame().width + 1, -2);
        std::vector<float> along{0};
        lane.waypoints_between(0, length, along);
        along.push_back(length);
        float points = 0;
        for (size_t k = 1; k < along.size() && points < kMaxLanePoints; ++k) {
            const float d0 = along[k - 1], d1 = along[k];
            if (!(d1 > d0)) continue;
            const uw::Vec3 a = lane.position_at(d0), b = lane.position_at(d1);
            if (std::max(a.x, b.x) < low.x || std::min(a.x, b.x) > high.x || std::max(a.z, b.z) < low.z ||
                std::min(a.z, b.z) > high.z)
                continue;
            for (float d = std::ceil(d0 / step) * step; d <= d1 && points < kMaxLanePoints;
                 d += step, ++points)
                p.mark(a + (b - a) * ((d - d0) / (d1 - d0)), U'.', kRoad);
        }
    });
    kinds.add<uw::CarController>(kLayerVehicle, "car", [](MapPainter& p, const uw::CarController& car) {
        p.mark(car.transform().position(), U'C', kVehicle);
    });
    // A motorbike with its rider up is the player's, whatever carries the
    // player's tag.
    kinds.add<uw::MotorbikeController>(
        kLayerVehicle, "motorbike", [](MapPainter& p, const uw::MotorbikeController& bike) {
            const auto* exit = bike.game_object().get_component<BikeExit>();
            const bool ridden = exit && exit->BikeRider && exit->BikeRider->active_in_hierarchy();
            p.mark(bike.transform().position(), U'M', ridden ? kPlayer.with(kReverse) : kVehicle);
        });
    kinds.add<uw::TrafficCar>(kLayerVehicle - 1, "traffic", [](MapPainter& p, const uw::TrafficCar& car) {
        p.mark(car.transform().position(), U'c', kTraffic);
    });
    // The traffic car the car door button shows for: the one `[E] Get in`
    // takes the player into.
    kinds.add_extra<VehicleEnter>(
        kLayerVehicle, "traffic car to take", [](MapPainter& p, const VehicleEnter& e) {
            if (const uw::GameObject* car = e.traffic_car().get(); car && car->active_in_hierarchy())
                p.mark(car->transform().position(), U'c', kTakeover);
        });
    kinds.add_extra<uw::MapItem>(kLayerMarker, "map icon", [](MapPainter& p, const uw::MapItem& item) {
        if (!item.on_map() || item.icon == "player") return;
        Colour c = Colour::White;
        colour_by_name(item.colour, c);
        // A goal off the map still shows which way it lies, on the edge.
        if (item.icon == "goal")
            p.mark_or_edge(item.transform().position(), icon_glyph(item.icon),
                           {c, Colour::Default, kBold, 0});
        else
            p.mark(item.transform().position(), icon_glyph(item.icon), {c, Colour::Default, kBold, 0});
    });
    kinds.add_effect<uw::ScreenFade>(
        [](MapPainter& p, const uw::ScreenFade& fade) { p.dim(fade.opacity()); });
    return kinds;
}

std::vector<std::string> map_legend() {
    return {
        "↑ you, the way you face   G a gunman (yellow once hit)   o someone",
        "C M your car or bike, in your colour, with the arrow ahead of it",
        "x someone down   & a figure of a cutscene   # wall   : zone   $ shop",
        "! item   = crate   . road   C car (blue: police)   M motorbike",
        "c traffic (reversed: the one [E] Get in takes)   * a shot",
        "+ where your shots land   b the bag",
        "F the finish   , where the gunfight starts   ? a pickup   R your friend",
        "B the boss   g the gangsters   D the drop point   P the parking place",
        "A the cash machine   V the car of the story   E ◎ • the minimap's icons",
    };
}

}  // namespace terminal

#include "app/terminal/MapLegend.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/terminal/RichText.h"
#include "combat/EnemyBehaviour.h"
#include "content/kit/Looks.h"
#include "story/ArrestScene.h"
#include "story/CheckTriggers.h"
#include "story/FightingScene.h"
#include "story/LastScene.h"
#include "story/PoliceScene.h"
#include "vehicles/BikeExit.h"
#include "vehicles/VehicleEnter.h"

#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/motorbike/MotorbikeCamera.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/FollowCamera.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/packages/onfoot/SimpleTurret.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Canvas.h"
#include "platform/view/Camera.h"
#include "platform/view/Look.h"

namespace terminal {

namespace {

namespace on_map = kit::looks::on_map;

constexpr Style kWall{Colour::White, Colour::Default, kPlain};
constexpr Style kZone{Colour::Cyan, Colour::Default, kDim};
constexpr Style kShop{Colour::Green, Colour::Default, kBold};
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
constexpr Style kGunman{Colour::Red, Colour::Default, kBold};
constexpr Style kCivilian{Colour::Green, Colour::Default, kBold};
constexpr Style kPasserBy{Colour::White, Colour::Default, kBold};

// How long a muzzle flash stays on the map, in game seconds.
constexpr double kFlashSeconds = 0.12;
// A lane is drawn a point a cell; a lane longer than this many cells is
// drawn no further.
constexpr float kMaxLanePoints = 4000;

// How a kind of thing is drawn, and what of the game it asks for.
enum class Drawn {
    Nothing,    // the screen draws it its own way (the player)
    Mark,       // a glyph where it stands
    Zone,       // its volumes, or a mark where it stands when none is in the world
    Gunman,     // yellow once hit, a cross once down
    Civilian,   // yellow while it runs, a cross once down
    Figure,     // in the colour its look gives
    Motorbike,  // in the player's colour while it is ridden
};

struct Sign {
    const char* kind;  // the look's map kind
    char32_t glyph;
    Style style;
    int layer;
    Drawn drawn;
    bool vehicle = false;  // one the player drives or rides
};

constexpr Sign kSigns[] = {
    {on_map::kPlayer, U'↑', kPlayer, kLayerPlayer, Drawn::Nothing},
    {on_map::kGunman, U'G', kGunman, kLayerCharacter + 1, Drawn::Gunman},
    {on_map::kCivilian, U'o', kCivilian, kLayerCharacter + 1, Drawn::Civilian},
    {on_map::kPasserBy, U'o', kPasserBy, kLayerCharacter - 1, Drawn::Mark},
    {on_map::kFigure, U'&', kFigure, kLayerCharacter, Drawn::Figure},
    {on_map::kCar, U'C', kVehicle, kLayerVehicle, Drawn::Mark, true},
    {on_map::kPolice, U'C', kPolice, kLayerVehicle, Drawn::Mark},
    {on_map::kMotorbike, U'M', kVehicle, kLayerVehicle, Drawn::Motorbike, true},
    {on_map::kTraffic, U'c', kTraffic, kLayerVehicle - 1, Drawn::Mark},
    {on_map::kBag, U'b', kBag, kLayerPickup + 1, Drawn::Mark},
    {on_map::kItem, U'!', kPickup, kLayerPickup, Drawn::Mark},
    {on_map::kShot, U'*', kShot, kLayerShot, Drawn::Mark},
    {on_map::kShop, U'$', kShop, kLayerZone + 2, Drawn::Zone},
    {on_map::kFinish, U'F', kGoal, kLayerZone + 2, Drawn::Zone},
    {on_map::kGunfight, U',', kFight, kLayerZone + 1, Drawn::Zone},
    {on_map::kPickup, U'?', kGoal, kLayerZone + 2, Drawn::Zone},
    {on_map::kReward, U'R', kGoal, kLayerZone + 2, Drawn::Zone},
    {on_map::kBoss, U'B', kStory, kLayerZone + 3, Drawn::Zone},
    {on_map::kGangsters, U'g', kStory, kLayerZone + 3, Drawn::Zone},
    {on_map::kDrop, U'D', kStory, kLayerZone + 3, Drawn::Zone},
    {on_map::kParking, U'P', kStory, kLayerZone + 3, Drawn::Zone},
    {on_map::kCashMachine, U'A', kStory, kLayerZone + 3, Drawn::Zone},
};

const Sign* sign_for(std::string_view kind) {
    for (const Sign& s : kSigns)
        if (kind == s.kind) return &s;
    return nullptr;
}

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

// What the game knows of someone that their look cannot say.
struct Person {
    bool hit = false, down = false, running = false;
};

// A component of `o`, found by the type's description rather than by a
// cast: every person on the map asks, every screen.
template <class T>
const T* on(const uw::GameObject& o) {
    return static_cast<const T*>(o.get_component(T::static_type()));
}

// On `o` or its nearest parent that has one.
template <class T>
const T* in_parent(const uw::GameObject& o) {
    for (const uw::GameObject* g = &o; g; g = g->parent())
        if (const T* c = on<T>(*g)) return c;
    return nullptr;
}

Person person(const uw::Look& look) {
    const uw::GameObject& o = look.game_object();
    const auto* e = in_parent<EnemyBehaviour>(o);
    const uw::CharacterHealth* h = !e          ? in_parent<uw::CharacterHealth>(o)
                                   : e->health ? e->health.get()
                                               : on<uw::CharacterHealth>(e->game_object());
    Person out;
    out.down = (e && e->isDead) || (h && h->is_dead());
    out.hit = h && h->health() < h->max_health;
    out.running = e && e->isrun;
    return out;
}

// A motorbike with its rider up is the player's, whatever carries the
// player's tag.
bool ridden(const uw::Look& look) {
    const auto* exit = in_parent<BikeExit>(look.game_object());
    return exit && exit->BikeRider && exit->BikeRider->active_in_hierarchy();
}

// The glyph and colour of a person the game knows as down, hit or running.
void mark_person(MapPainter& p, const Sign& s, uw::Vec3 at, const Person& who) {
    if (who.down) {
        // A gunman lies in his red, anyone else in white.
        const Colour c = s.drawn == Drawn::Gunman ? s.style.fg : Colour::White;
        p.mark(at, U'x', {c, Colour::Default, kDim, 0});
        return;
    }
    const bool marked = s.drawn == Drawn::Gunman ? who.hit : who.running;
    p.mark(at, s.glyph, marked ? s.style.in(Colour::Yellow) : s.style);
}

void draw_sign(MapPainter& p, const Sign& s, const uw::Look& look) {
    const uw::Vec3 at = look.transform().position();
    Style style = s.style;
    switch (s.drawn) {
        case Drawn::Nothing:
            return;
        case Drawn::Zone:
            zone_in(p, look.game_object(), s.glyph, s.style);
            return;
        case Drawn::Gunman:
        case Drawn::Civilian:
            mark_person(p, s, at, person(look));
            return;
        case Drawn::Figure: {
            Colour c = s.style.fg;
            colour_by_name(look.map.colour, c);
            style = s.style.in(c);
            break;
        }
        case Drawn::Motorbike:
            if (ridden(look)) style = kPlayer.with(kReverse);
            break;
        case Drawn::Mark:
            break;
    }
    p.mark(at, s.glyph, style);
}

// The sign of the vehicle a look on `o` says `o` is, if any.
const Sign* vehicle_sign(const uw::GameObject& o) {
    for (const uw::Look* l : o.get_components<uw::Look>())
        if (const Sign* s = l->enabled() ? sign_for(l->map.kind) : nullptr; s && s->vehicle) return s;
    return nullptr;
}

// The vehicle a player's tag is on: the object itself or the one it is part
// of, whose look (or a look of one of its parts) says it is a vehicle.
const uw::GameObject* driven_vehicle(const uw::GameObject& o, char32_t& glyph) {
    for (const uw::GameObject* v = &o; v; v = v->parent()) {
        const Sign* s = vehicle_sign(*v);
        for (const uw::GameObject* part : v->children())
            if (!s) s = vehicle_sign(*part);
        if (s) {
            glyph = s->glyph;
            return v;
        }
    }
    return nullptr;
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

// What the looks say the things are.
void add_signs(MapKinds& kinds) {
    for (const Sign& s : kSigns) {
        if (s.drawn == Drawn::Nothing) {
            kinds.add_look(s.kind, s.layer, s.kind, nullptr);
            continue;
        }
        kinds.add_look(s.kind, s.layer, s.kind,
                       [&s](MapPainter& p, const uw::Look& look) { draw_sign(p, s, look); });
    }
}

// The world's own shapes: walls, loose bodies, trigger zones. The bottom of
// the table, so whatever else an object is wins over its shape.
void add_shapes(MapKinds& kinds) {
    kinds.add_shape<uw::Collider>(kLayerZone, "collider", [](MapPainter& p, const uw::Collider& c) {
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
}

// The player, its shots and the car it may take: what the screen shows of
// the player whatever it looks like.
void add_player(MapKinds& kinds) {
    // An arrow the way it faces; at the wheel or on a bike, the vehicle in
    // the player's colour with the arrow ahead of it.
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
    kinds.add_extra<uw::ShootableWeapon>(
        kLayerFlash, "muzzle flash", [](MapPainter& p, const uw::ShootableWeapon& w) {
            if (p.time() - w.last_fire_time() > kFlashSeconds || p.time() < w.last_fire_time()) return;
            const uw::GameObject& owner = w.owner();
            p.mark_ahead(owner.transform().position(), owner.transform().forward(), U'*', kShot);
        });
    // The traffic car the car door button shows for: the one `[E] Get in`
    // takes the player into.
    kinds.add_extra<VehicleEnter>(
        kLayerVehicle, "traffic car to take", [](MapPainter& p, const VehicleEnter& e) {
            if (const uw::GameObject* car = e.traffic_car().get(); car && car->active_in_hierarchy())
                p.mark(car->transform().position(), sign_for(on_map::kTraffic)->glyph, kTakeover);
        });
}

// The cutscenes: the map looks where they play.
void add_cutscenes(MapKinds& kinds) {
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
}

}  // namespace

MapKinds mission_map_kinds() {
    MapKinds kinds;
    add_signs(kinds);
    add_shapes(kinds);
    add_player(kinds);
    add_cutscenes(kinds);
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
        "↑ you, the way you face   G a gunman (yellow once hit)",
        "C M your car or bike, in your colour, with the arrow ahead of it",
        "x someone down   & a figure of a cutscene   # wall   : zone   $ shop",
        "! item   = crate   . road   C car (blue: police)   M motorbike",
        "c traffic (reversed: the one [E] Get in takes)   * a shot",
        "+ where your shots land   b the bag   o a civilian (white: passing by)",
        "F the finish   , where the gunfight starts   ? a pickup   R your friend",
        "B the boss   g the gangsters   D the drop point   P the parking place",
        "A the cash machine   E ◎ • the minimap's icons",
    };
}

}  // namespace terminal

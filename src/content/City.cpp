#include "content/City.h"

#include <stdexcept>

#include "content/MenuKit.h"
#include "content/SceneKit.h"
#include "content/kit/Looks.h"
#include "content/kit/Vehicles.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/packages/car/CarDashboard.h"
#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/packages/traffic/TrafficSpawner.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/ControlGroup.h"
#include "platform/view/Look.h"

namespace city {

namespace {

// From a street's middle to the face of the buildings beside it.
constexpr float kSetBack = kRoadHalf + kPavement;
// Where a walker stands on a pavement corner: a metre off the buildings.
constexpr float kCorner = kSetBack - 1;

}  // namespace

Place District::start() const { return {{street(i0) + kCorner, 0, street(j0) + kCorner}, 0}; }

uw::Vec3 District::meeting_point() const { return {street(i1 + 1) - kCorner, 0, street(j1 + 1) - kCorner}; }

bool District::contains(uw::Vec3 p) const {
    return p.x >= street(i0) && p.x <= street(i1 + 1) && p.z >= street(j0) && p.z <= street(j1 + 1);
}

const std::array<District, 10>& districts() {
    static const std::array<District, 10> kDistricts = {{
        {"Station", 0, 0, 1, 1},
        {"Park", 2, 0, 2, 1},
        {"Market", 3, 0, 3, 1},
        {"Garages", 4, 0, 5, 1},
        {"Old Town", 0, 2, 1, 3},
        {"Bank Quarter", 2, 2, 3, 3},
        {"Warehouses", 4, 2, 5, 3},
        {"Heights", 0, 4, 1, 5},
        {"Compound", 2, 4, 3, 5},
        {"Harbour", 4, 4, 5, 5},
    }};
    return kDistricts;
}

const District& district(const std::string& name) {
    for (const District& d : districts())
        if (name == d.name) return d;
    throw std::logic_error("the city has no district " + name);
}

const std::array<Parking, 5>& parkings() {
    // In the open yards, clear of the lanes, each facing the street it
    // leaves by.
    static const std::array<Parking, 5> kParkings = {{
        {"Car", {{12, 0, -108}, 270}},   // the market square, to the street at x = 0
        {"Car2", {{94, 0, -110}, 270}},  // the garages' lot, to the street at x = 80
        {"Bike", {{-92, 0, -108}, 90}},  // the station forecourt, to the street at x = -80
        {"Bike2", {{92, 0, -10}, 270}},  // the warehouse yard, to the street at x = 80
        {"Bike3", {{92, 0, 90}, 270}},   // the harbour quay, to the street at x = 80
    }};
    return kParkings;
}

}  // namespace city

namespace {

using city::street;
using uw::GameObject;
using uw::Scene;
using uw::Vec3;

// The blocks left open, with what stands in them.
struct Prop {
    const char* name;
    Vec3 centre;  // of the box, metres
    Vec3 size;
};
struct Yard {
    int i, j;
    const char* name;
    std::vector<Prop> props;
};

const std::vector<Yard>& yards() {
    static const std::vector<Yard> kYards = {
        {0,
         0,
         "StationForecourt",
         {{"Platform", {-110, 0.5f, -100}, {2, 1, 24}}, {"Kiosk", {-96, 1.5f, -94}, {4, 3, 4}}}},
        {2,
         0,
         "Park",
         {{"Fountain", {-20, 0.5f, -100}, {4, 1, 4}},
          {"HedgeSouth", {-20, 0.5f, -108}, {10, 1, 1}},
          {"HedgeNorth", {-20, 0.5f, -92}, {10, 1, 1}}}},
        {3,
         0,
         "MarketSquare",
         {{"StallWest", {18, 1.25f, -94}, {3, 2.5f, 2}}, {"StallEast", {28, 1.25f, -94}, {3, 2.5f, 2}}}},
        {5,
         0,
         "GarageLot",
         {{"GarageBack", {110, 1.5f, -100}, {1, 3, 9}},
          {"GarageSouth", {106, 1.5f, -104}, {8, 3, 1}},
          {"GarageNorth", {106, 1.5f, -96}, {8, 3, 1}}}},
        {5,
         2,
         "WarehouseYard",
         {{"CrateA", {96, 1, -25}, {2, 2, 2}},
          {"CrateB", {101, 1, -15}, {2, 2, 2}},
          {"CrateC", {107, 1, -22}, {2, 2, 2}}}},
        {5,
         5,
         "Quay",
         {{"ContainerA", {98, 1.3f, 102}, {2.5f, 2.6f, 6}},
          {"ContainerB", {105, 1.3f, 94}, {2.5f, 2.6f, 6}},
          {"ContainerC", {109, 1.3f, 108}, {6, 2.6f, 2.5f}}}},
        // Walled all round but for a gate on its south side.
        {3,
         5,
         "CompoundYard",
         {{"WallNorth", {20, 1.5f, 113.75f}, {28, 3, 0.5f}},
          {"WallWest", {6.25f, 1.5f, 100}, {0.5f, 3, 28}},
          {"WallEast", {33.75f, 1.5f, 100}, {0.5f, 3, 28}},
          {"WallSouthWest", {11.5f, 1.5f, 86.25f}, {11, 3, 0.5f}},
          {"WallSouthEast", {28.5f, 1.5f, 86.25f}, {11, 3, 0.5f}}}},
    };
    return kYards;
}

const Yard* yard_at(int i, int j) {
    for (const Yard& y : yards())
        if (y.i == i && y.j == j) return &y;
    return nullptr;
}

GameObject& solid_box(Scene& s, GameObject& parent, const std::string& name, Vec3 centre, Vec3 size) {
    GameObject& o = kit::object(s, &parent, name, centre);
    o.add_component<uw::BoxCollider>().size = size;
    return o;
}

void build_ground(Scene& s, GameObject& root) {
    // Just large enough for the streets and the wall round them.
    const float side = 2 * (city::kHalfWidth + 2);
    GameObject& ground = solid_box(s, root, "Ground", {0, -0.5f, 0}, {side, 1, side});
    ground.add_component<uw::NavMeshSource>().kind = uw::NavMeshSource::Kind::Ground;
    kit::looks::ground(ground, side);
}

// Heights from 8 to 28 m in a pattern that does not repeat along a row.
float building_height(int i, int j) { return 8 + static_cast<float>((i * 7 + j * 13) % 5) * 5; }

void build_blocks(Scene& s, GameObject& root) {
    GameObject& buildings = kit::object(s, &root, "Buildings");
    buildings.add_component<uw::NavMeshSource>().kind = uw::NavMeshSource::Kind::Obstacle;
    GameObject& yards_root = kit::object(s, &root, "Yards");
    yards_root.add_component<uw::NavMeshSource>().kind = uw::NavMeshSource::Kind::Obstacle;
    const float footprint = city::kPitch - 2 * (city::kRoadHalf + city::kPavement);
    for (int i = 0; i < city::kBlocks; ++i)
        for (int j = 0; j < city::kBlocks; ++j) {
            const float cx = street(i) + city::kPitch / 2, cz = street(j) + city::kPitch / 2;
            if (const Yard* y = yard_at(i, j)) {
                GameObject& yard = kit::object(s, &yards_root, y->name, {cx, 0, cz});
                kit::looks::yard(yard, y->name, footprint + 2 * city::kPavement);
                for (const Prop& p : y->props)
                    kit::looks::prop(solid_box(s, yard, p.name, p.centre - Vec3{cx, 0, cz}, p.size), p.name,
                                     p.size);
                continue;
            }
            const float h = building_height(i, j);
            const Vec3 size{footprint, h, footprint};
            kit::looks::building(solid_box(s, buildings, "Block" + std::to_string(i) + std::to_string(j),
                                           {cx, h / 2, cz}, size),
                                 size, i * 7 + j * 3);
        }
}

// A wall round the city, two lengths a side: nothing walks or drives off
// the edge of the world.
void build_city_wall(Scene& s, GameObject& root) {
    GameObject& walls = kit::object(s, &root, "CityWall");
    walls.add_component<uw::NavMeshSource>().kind = uw::NavMeshSource::Kind::Obstacle;
    const float at = city::kHalfWidth + 0.5f, half = city::kHalfWidth + 1;
    const char* sides[] = {"North", "South", "East", "West"};
    for (int side = 0; side < 4; ++side)
        for (int part = 0; part < 2; ++part) {
            const float along = (part == 0 ? -half : half) / 2;
            const bool runs_along_x = side < 2;
            const float across = side % 2 == 0 ? at : -at;
            const Vec3 centre = runs_along_x ? Vec3{along, 1.5f, across} : Vec3{across, 1.5f, along};
            const Vec3 size = runs_along_x ? Vec3{half, 3, 1} : Vec3{1, 3, half};
            kit::looks::wall(
                solid_box(s, walls, std::string(sides[side]) + (part == 0 ? "A" : "B"), centre, size), size);
        }
}

// Each street one loop: out along the right-hand side of its middle, round
// at the city's edge, back along the other side. The turns at the edge run
// along the outer streets' lanes in their own direction.
// What the streets show: their lane markings between the crossings, and
// the pavement along the inside of the city's wall. Painted on the roads'
// object; nothing of it is solid.
void paint_streets(uw::Look& look) {
    const float half = city::kPitch / 2 - city::kRoadHalf;  // of a stretch between two crossings
    for (int k = 0; k <= city::kBlocks; ++k)
        for (int m = 0; m < city::kBlocks; ++m) {
            const float along = street(m) + city::kPitch / 2;
            kit::looks::road(look, {street(k), 0, along}, 2 * city::kRoadHalf, 2 * half, false);
            kit::looks::road(look, {along, 0, street(k)}, 2 * city::kRoadHalf, 2 * half, true);
        }
    const float edge = city::kHalfWidth - city::kPavement / 2, width = 2 * city::kHalfWidth;
    const Vec3 pavement{0.64f, 0.62f, 0.58f};
    kit::looks::pavement(look, {0, 0, edge}, {width, 0, city::kPavement}, pavement);
    kit::looks::pavement(look, {0, 0, -edge}, {width, 0, city::kPavement}, pavement);
    kit::looks::pavement(look, {edge, 0, 0}, {city::kPavement, 0, width}, pavement);
    kit::looks::pavement(look, {-edge, 0, 0}, {city::kPavement, 0, width}, pavement);
}

void build_lanes(Scene& s, GameObject& root) {
    GameObject& roads = kit::object(s, &root, "Roads");
    paint_streets(roads.add_component<uw::Look>());
    const float end = street(city::kBlocks) + city::kLaneOffset;
    const float off = city::kLaneOffset;
    for (int k = 0; k <= city::kBlocks; ++k) {
        const float c = street(k);
        // Eastbound on the south side of the middle, westbound on the north.
        auto& east_west =
            kit::object(s, &roads, "EastWest" + std::to_string(k)).add_component<uw::TrafficLane>();
        east_west.loop = true;
        east_west.points = {{-end, 0, c - off}, {end, 0, c - off}, {end, 0, c + off}, {-end, 0, c + off}};
        // Northbound on the east side, southbound on the west.
        auto& north_south =
            kit::object(s, &roads, "NorthSouth" + std::to_string(k)).add_component<uw::TrafficLane>();
        north_south.loop = true;
        north_south.points = {{c + off, 0, -end}, {c + off, 0, end}, {c - off, 0, end}, {c - off, 0, -end}};
    }
}

void build_traffic(Scene& s, GameObject& root, City& out) {
    GameObject& traffic = kit::object(s, &root, "Traffic");
    for (int n = 1; n <= city::kTrafficFleet; ++n) {
        // Waiting in the spawners' pool until one brings it out of sight.
        GameObject& o = kit::object(s, &traffic, (n < 10 ? "Traffic0" : "Traffic") + std::to_string(n),
                                    {0, 0, 0}, {}, false);
        auto& car = kit::traffic_car(o);
        kit::looks::car(o, kit::looks::traffic_paint(n), car.size).map.kind = kit::looks::on_map::kTraffic;
        out.fleet.emplace_back(&car);
    }
}

// The drivable cars and motorbikes, parked and switched off.
//
// The city is flat, so a parked vehicle needs no gravity: its shell rides
// a few centimetres clear of the road and touches nothing, and costs the
// physics step a read instead of a contact with the ground every step
// (about a third of a mission frame for the five of them).
void build_vehicles(Scene& s) {
    GameObject& vehicles = kit::object(s, nullptr, "Vehicles");
    for (const city::Parking& p : city::parkings()) {
        const kit::Place where{p.place.at, p.place.heading};
        if (std::string(p.vehicle).rfind("Car", 0) == 0)
            kit::parked_car(s, &vehicles, {.name = p.vehicle, .where = where, .gravity = false});
        else
            kit::parked_bike(s, &vehicles, {.name = p.vehicle, .where = where, .gravity = false});
    }
}

}  // namespace

City build_city(Scene& s) {
    City out;
    GameObject& root = kit::object(s, nullptr, "City");
    out.root = &root;
    build_ground(s, root);
    build_blocks(s, root);
    build_city_wall(s, root);
    build_lanes(s, root);
    build_traffic(s, root, out);
    build_vehicles(s);
    return out;
}

uw::TrafficSpawner& ride_traffic(Scene& s, GameObject& camera, const City& city) {
    auto& spawner = kit::object(s, &camera, "TrafficSpawner").add_component<uw::TrafficSpawner>();
    spawner.cars = city.fleet;
    spawner.count = city::kTrafficOnRoad;
    spawner.radius = city::kTrafficRadius;
    spawner.min_distance = 35;
    return spawner;
}

void build_city_interface(Scene& s, GameObject& canvas, GameObject& hud) {
    // At the bottom of the screen, where the weapon shows on foot.
    GameObject& dashboard = kit::panel(s, &hud, "Dashboard", false, {300, 90});
    kit::place(dashboard, {0, -250}, {300, 90});
    auto& dash = dashboard.add_component<uw::CarDashboard>();
    dash.speed_text = kit::text(s, &dashboard, "Speed", "0");
    kit::place(dash.speed_text->game_object(), {-50, 0}, {180, 70});
    dash.gear_text = kit::text(s, &dashboard, "Gear", "N");
    kit::place(dash.gear_text->game_object(), {95, 0}, {80, 70});

    GameObject& fade = kit::panel(s, &canvas, "Fade", true, {1280, 720});
    auto& cover = fade.add_component<uw::ControlGroup>();
    cover.set_alpha(0);
    fade.add_component<uw::ScreenFade>().cover = cover;
}

// The mission map drawn from a small world whose things carry the looks
// the content gives them, and the table of kinds that later kinds of thing
// plug into.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/terminal/MapLegend.h"
#include "app/terminal/MapView.h"
#include "combat/EnemyBehaviour.h"
#include "content/Content.h"
#include "content/kit/Civilians.h"
#include "content/kit/Looks.h"
#include "content/kit/Stage.h"
#include "content/kit/Story.h"
#include "content/kit/Zones.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/FollowCamera.h"
#include "platform/packages/onfoot/ItemPickup.h"
#include "platform/packages/onfoot/Projectile.h"
#include "platform/packages/onfoot/SimpleTurret.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/view/Camera.h"
#include "platform/view/Look.h"
#include "profile/GameManager.h"
#include "story/CheckTriggers.h"
#include "story/FightingScene.h"
#include "story/ManageCutsene.h"
#include "story/PoliceScene.h"
#include "support/EngineFixture.h"
#include "support/GameFixture.h"

namespace {

using uw::GameObject;
using uw::Scene;
using uw::Vec3;
namespace looks = kit::looks;
namespace on_map = kit::looks::on_map;

// A kind of thing the map does not know yet, the way a later one arrives.
class Beacon : public uw::Component {
    UW_COMPONENT(Beacon)
public:
    bool lit = false;
    bool blackout = false;
};

UW_DESCRIBE(Beacon, uw::Component) { d.field("lit", &Beacon::lit).field("blackout", &Beacon::blackout); }

GameObject& at(Scene& s, const std::string& name, Vec3 p, const std::string& tag = {}) {
    GameObject& o = s.create_object(name);
    o.transform().set_position(p);
    if (!tag.empty()) o.set_tag(tag);
    return o;
}

uw::BoxCollider& box(GameObject& o, Vec3 size, bool trigger = false) {
    auto& b = o.add_component<uw::BoxCollider>();
    b.size = size;
    b.is_trigger = trigger;
    return b;
}

// A look that says only what the thing stands for on a map.
uw::Look& on_the_map(GameObject& o, const std::string& kind) {
    uw::Look& look = o.add_component<uw::Look>();
    look.map.kind = kind;
    return look;
}

class MapViewTest : public uw::testing::EngineTest {
protected:
    // North is up; one column a metre, one row two; the player in the
    // middle, facing east.
    void build_world(Scene& s) {
        box(at(s, "Ground", {0, -0.5f, 0}), {100, 1, 100});
        box(at(s, "Wall", {5, 1.5f, 0}), {4, 3, 2});
        box(at(s, "Zone", {-5, 0, 4}), {3, 3, 3}, true);
        GameObject& shop = at(s, "Shop", {-5, 0, -4}, "shop");
        box(shop, {2, 2, 2}, true);
        looks::zone(shop, "shop", {2, 2, 2});
        // Someone walking, and someone down: their own capsules are theirs,
        // not walls.
        GameObject& passer = at(s, "Passer", {0, 0, 6});
        passer.add_component<uw::CharacterController>();
        passer.add_component<uw::CharacterHealth>();
        looks::figure(passer, looks::Figure::Civilian);
        GameObject& fallen = at(s, "Fallen", {3, 0, 6});
        fallen.add_component<uw::CharacterController>();
        body = &fallen.add_component<uw::CharacterHealth>();
        looks::figure(fallen, looks::Figure::Civilian);
        GameObject& crate = at(s, "Crate", {-2, 0.5f, 0});
        crate.add_component<uw::Rigidbody>();
        box(crate, {1, 1, 1});
        GameObject& pickup = at(s, "Pickup", {2, 0, -4});
        pickup.add_component<uw::ItemPickup>();
        auto& reach = pickup.add_component<uw::SphereCollider>();
        reach.is_trigger = true;
        on_the_map(pickup, on_map::kItem);
        // Kept to hand out, lying nowhere and with no look: not on the map.
        at(s, "Kept", {-8, 0, -6}).add_component<uw::ItemPickup>();
        // A shot in flight, with the look the fights give it on the fly.
        looks::define_effects(engine.service<uw::LookLibrary>());
        GameObject& shot = at(s, "Shot", {-3, 1, -6});
        shot.add_component<uw::Projectile>();
        engine.service<uw::LookLibrary>().attach(shot, "Projectile");
        GameObject& player = at(s, "Player", {0, 0, 0}, "Player");
        player.transform().set_euler_angles({0, 90, 0});
        player.add_component<uw::CharacterController>();
        looks::figure(player, looks::Figure::Player);
        beacon_object = &at(s, "Beacon", {-8, 0, 6});
    }

    std::vector<std::string> draw(const terminal::MapKinds& kinds) {
        terminal::Grid grid(21, 9);
        terminal::MapView view(kinds);
        terminal::MapFrame frame;
        frame.width = 21;
        frame.height = 9;
        view.draw(grid, frame, *engine.active_scene(), engine.time());
        std::vector<std::string> rows;
        for (int y = 0; y < grid.height(); ++y) rows.push_back(grid.row(y));
        return rows;
    }

    uw::CharacterHealth* body = nullptr;
    GameObject* beacon_object = nullptr;
};

TEST_F(MapViewTest, ASmallWorldDrawsAsThePlayerWouldReadIt) {
    run([&](Scene& s) { build_world(s); });
    body->damage_by(1000);
    ASSERT_TRUE(body->is_dead());
    const std::vector<std::string> expected = {
        "",
        "          o  x",  // someone walking, and someone down
        "    :::",         // a trigger zone
        "",
        "·       = →  #####  ·",  // the ground grid, a crate, the player facing east, a wall
        "",
        "    $$$     !",  // the shop zone, a pickup
        "       *",       // a shot in flight
        "",
    };
    EXPECT_EQ(draw(terminal::mission_map_kinds()), expected);
}

// A player against a building stands in a cell that takes in the
// building's edge: its arrow shows in the open cell beside it, the side it
// stands on, never inside the wall.
TEST_F(MapViewTest, AgainstABuildingThePlayersArrowStaysOutsideItsEdge) {
    const struct {
        const char* what;
        Vec3 wall_at, wall_size;  // its near face on a cell's middle
        Vec3 player_at;
        int col, row;  // where the arrow shows
    } cases[] = {
        {"west of a wall", {5, 1.5f, 0}, {4, 3, 2}, {2.55f, 0, 0}, 12, 4},
        {"south of a wall", {0, 1.5f, 4}, {4, 3, 4}, {0, 0, 1.55f}, 10, 4},
        {"clear of it", {5, 1.5f, 0}, {4, 3, 2}, {1.4f, 0, 0}, 11, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run([&](Scene& s) {
            box(at(s, "Ground", {0, -0.5f, 0}), {100, 1, 100});
            box(at(s, "Wall", c.wall_at), c.wall_size);
            at(s, "Player", c.player_at, "Player").add_component<uw::CharacterController>();
        });
        const std::vector<std::string> rows = draw(terminal::mission_map_kinds());
        std::u32string row = terminal::utf8_decode(rows[static_cast<size_t>(c.row)]);
        ASSERT_GT(row.size(), static_cast<size_t>(c.col)) << rows[static_cast<size_t>(c.row)];
        EXPECT_EQ(row[static_cast<size_t>(c.col)], U'↑') << rows[static_cast<size_t>(c.row)];
    }
}

// A new kind of thing is what its look says it stands for on a map, and
// one entry that draws it; whatever solid it has is its own, not a wall.
TEST_F(MapViewTest, ANewKindIsALookAndOneEntryAndItsThingIsDrawnAsItNotAsItsShapes) {
    run([&](Scene& s) { build_world(s); });
    body->damage_by(1000);
    terminal::MapKinds kinds = terminal::mission_map_kinds();
    kinds.add_look("beacon", terminal::kLayerCharacter, "beacon",
                   [](terminal::MapPainter& p, const uw::Look& look) {
                       const auto* b = look.game_object().get_component_in_parent<Beacon>();
                       p.mark(look.transform().position(), b && b->lit ? U'B' : U'b', {});
                   });
    // An extra kind by component draws besides it: a halo to the east.
    kinds.add_extra<Beacon>(terminal::kLayerFlash, "beacon halo",
                            [](terminal::MapPainter& p, const Beacon& b) {
                                if (b.lit) p.mark(b.transform().position() + Vec3{1, 0, 0}, U')', {});
                            });
    // An effect over the whole map, like a screen fade.
    kinds.add_effect<Beacon>([](terminal::MapPainter& p, const Beacon& b) {
        if (b.blackout) p.dim(1);
    });

    // Before the beacon exists, the row as before.
    EXPECT_EQ(draw(kinds)[1], "          o  x");
    auto& beacon = beacon_object->add_component<Beacon>();
    box(*beacon_object, {3, 3, 1});  // its mast
    EXPECT_EQ(draw(kinds)[1], " ###      o  x") << "a mast and no look: a wall";
    // The look is on its lamp, a part of it.
    GameObject& lamp = at(*engine.active_scene(), "Lamp", {});
    lamp.set_parent(beacon_object, false);
    uw::Look& look = on_the_map(lamp, "beacon");
    EXPECT_EQ(draw(kinds)[1], "  b       o  x");
    beacon.lit = true;
    EXPECT_EQ(draw(kinds)[1], "  B)      o  x");
    // A look that is off, or says what the legend has no entry for, says
    // nothing: the mast is a wall again.
    look.set_enabled(false);
    EXPECT_EQ(draw(kinds)[1], " ##)      o  x");
    look.set_enabled(true);
    look.map.kind = "lighthouse";
    EXPECT_EQ(draw(kinds)[1], " ##)      o  x");
    look.map.kind = "beacon";
    beacon.blackout = true;
    for (const std::string& row : draw(kinds)) EXPECT_EQ(row, "");
    // Gone from the scene, gone from the map.
    beacon_object->set_active(false);
    EXPECT_EQ(draw(kinds)[1], "          o  x");
}

TEST_F(MapViewTest, RoadsVehiclesTheMinimapsIconsAndTheFadeShowAsTheMissionsWillUseThem) {
    uw::ScreenFade* fade = nullptr;
    uw::MapItem* hidden = nullptr;
    run([&](Scene& s) {
        at(s, "Road", {0, 0, -4}).add_component<uw::TrafficLane>().points = {{-10, 0, 0}, {10, 0, 0}};
        // Each with the reach the player walks into: theirs, not a zone.
        GameObject& car = at(s, "Car", {4, 0, 2});
        car.add_component<uw::CarController>();
        box(car, {4, 2, 5}, true);
        looks::car(car, looks::colour::kVehicle);
        GameObject& bike = at(s, "Bike", {-4, 0, 2});
        bike.add_component<uw::MotorbikeController>();
        box(bike, {3, 2, 3}, true);
        // Its look leans with it, on a part of its own.
        GameObject& lean = at(s, "Lean", {});
        lean.set_parent(&bike, false);
        looks::motorbike(lean);
        auto& goal = at(s, "Goal", {-8, 0, 6}).add_component<uw::MapItem>();
        goal.icon = "goal";
        goal.colour = "green";
        // A goal far to the east, off the map: it shows on the edge.
        at(s, "FarGoal", {100, 0, 1}).add_component<uw::MapItem>().icon = "goal";
        hidden = &at(s, "Gunman", {8, 0, 6}).add_component<uw::MapItem>();
        hidden->icon = "enemy";
        hidden->hide();
        GameObject& player = at(s, "Player", {0, 0, 0}, "Player");
        player.add_component<uw::MapItem>().icon = "player";
        fade = &at(s, "ScreenFade", {}).add_component<uw::ScreenFade>();
    });
    std::vector<std::string> rows = draw(terminal::mission_map_kinds());
    EXPECT_EQ(rows[1], "  ◎");                    // the goal's icon; the hidden gunman's is not there
    EXPECT_EQ(rows[3], "      M       C");        // a parked motorbike, a car
    EXPECT_EQ(rows[4], "·         ↑         ◎");  // the player (its own icon left to the arrow), the far goal
    EXPECT_EQ(rows[6], ".....................");  // the road, a dot a metre
    hidden->show();
    EXPECT_EQ(draw(terminal::mission_map_kinds())[1], "  ◎               E");

    // The fade covering the screen blanks the map.
    fade->fade_in(0.1f);
    engine.run_for(0.3);
    ASSERT_GE(fade->opacity(), 0.99f);
    for (const std::string& row : draw(terminal::mission_map_kinds())) EXPECT_EQ(row, "");
}

// Built as the content builds them: a gunman's look on his body, below
// what the game knows of him; a civilian's on itself, its health below.
TEST_F(MapViewTest, GunmenAndCiviliansShowWhatTheGameKnowsOfThem) {
    const struct {
        const char* what;
        bool civilian;
        float damage;
        bool running, dead;
        terminal::Colour colour;
    } cases[] = {
        {"a gunman", false, 0, false, false, terminal::Colour::Red},
        {"a gunman hit", false, 10, false, false, terminal::Colour::Yellow},
        {"a gunman down", false, 1000, false, false, terminal::Colour::Red},
        {"a civilian", true, 0, false, false, terminal::Colour::Green},
        {"a civilian running", true, 0, true, false, terminal::Colour::Yellow},
        {"a civilian down", true, 0, false, true, terminal::Colour::White},
        {"a passer-by", true, 0, false, false, terminal::Colour::White},
    };
    std::vector<EnemyBehaviour*> people;
    run([&](Scene& s) {
        for (size_t k = 0; k + 1 < std::size(cases); ++k) {
            const Vec3 where{-12.0f + 4.0f * static_cast<float>(k), 0, 2};
            GameObject& o =
                at(s, "Person" + std::to_string(k), where, cases[k].civilian ? "Civilian" : "Enemy");
            auto& e = o.add_component<EnemyBehaviour>();
            auto& capsule = o.add_component<uw::CharacterController>();
            capsule.height = 1.8f;
            capsule.center = {0, 0.9f, 0};
            GameObject& body = at(s, "Body", {});
            body.set_parent(&o, false);
            e.health = &(cases[k].civilian ? body : o).add_component<uw::CharacterHealth>();
            looks::figure(cases[k].civilian ? o : body,
                          cases[k].civilian ? looks::Figure::Civilian : looks::Figure::Gunman);
            people.push_back(&e);
        }
        // Someone walking by, whom nothing scares or hurts.
        kit::straight_walker(s, nullptr, {"Passer", {{12, 0, 2}}});
        // A gunman's gun, whose sight reaches over everyone: no zone on the map.
        GameObject& gun = at(s, "Gun", {-12, 1, 2});
        gun.add_component<uw::SimpleTurret>();
        auto& sight = gun.add_component<uw::SphereCollider>();
        sight.is_trigger = true;
        sight.radius = 20;
    });
    for (size_t k = 0; k < people.size(); ++k) {
        if (cases[k].damage > 0) people[k]->health->damage_by(cases[k].damage);
        people[k]->isrun = cases[k].running;
        people[k]->isDead = cases[k].dead;
    }
    terminal::Grid grid(25, 9);
    terminal::MapView view(terminal::mission_map_kinds());
    terminal::MapFrame frame;
    frame.width = 25;
    frame.height = 9;
    view.draw(grid, frame, *engine.active_scene(), engine.time());
    EXPECT_EQ(grid.row(3), "G   G   x   o   o   x   o") << grid.to_text();
    for (int y = 0; y < grid.height(); ++y)
        EXPECT_EQ(grid.row(y).find(':'), std::string::npos) << "the gun's sight on row " << y;
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(grid.at(4 * static_cast<int>(k), 3).style.fg, cases[k].colour) << cases[k].what;
}

TEST_F(MapViewTest, ThingsFarAwayOrHugeNeverHangOrSpillTheDrawing) {
    run([&](Scene& s) {
        box(at(s, "Continent", {0, 0, 0}), {1e7f, 10, 1e7f});
        at(s, "Lost", {1e30f, 0, -1e30f}).add_component<uw::CharacterHealth>();
        at(s, "Player", {3e9f, 0, 3e9f}, "Player");
    });
    terminal::Grid grid(30, 10);
    terminal::MapView view(terminal::mission_map_kinds());
    terminal::MapFrame frame;
    frame.y = 1;
    frame.width = 30;
    frame.height = 8;
    frame.centre = {3e9f, 0, 3e9f};
    grid.text(0, 0, "status row");
    view.draw(grid, frame, *engine.active_scene(), 0);
    EXPECT_EQ(grid.row(0), "status row");
    EXPECT_EQ(grid.row(9), "");
}

// What the map shows at a world point, and in which colour.
struct Seen {
    char32_t glyph = U' ';
    terminal::Colour colour = terminal::Colour::Default;
};

Seen seen_at(const terminal::Grid& grid, const terminal::MapFrame& frame, Vec3 world) {
    terminal::Grid scratch;
    terminal::MapPainter painter(scratch, frame, 0);
    int c = 0, r = 0;
    if (!painter.to_cell(world, c, r)) return {};
    const terminal::Cell& cell = grid.at(frame.x + c, frame.y + r);
    return {cell.ch, cell.style.fg};
}

bool in_legend(char32_t glyph) {
    std::string g;
    terminal::utf8_append(g, glyph);
    // Each entry is its glyph and a space, at the start of a line or after
    // the three spaces between entries.
    for (const std::string& line : terminal::map_legend())
        if (line.rfind(g + " ", 0) == 0 || line.find("   " + g + " ") != std::string::npos) return true;
    return false;
}

// Every zone made through the kit says its role on the map; the bag shows
// once the story reveals it; a story's mechanism, with no volume in the
// world, shows nowhere.
TEST_F(MapViewTest, ZonesTheBagAndTheStorysMechanismsShowByTheirLooksEachGlyphInTheLegend) {
    struct Case {
        const char* name;
        const char* tag;
        Vec3 at;
        char32_t glyph;
    };
    const std::vector<Case> cases = {
        {"Boss", "Boss", {-18, 0, 8}, U'B'},
        {"Gangsters", "gangsters", {-14, 0, 8}, U'g'},
        {"Drop", "drop", {-10, 0, 8}, U'D'},
        {"carParked", "carParked", {-6, 0, 8}, U'P'},
        {"ATM", "atm", {-2, 0, 8}, U'A'},
        {"FinishPoint", "FinishPoint", {6, 0, 8}, U'F'},
        {"FiringStart", "FiringStart", {10, 0, 8}, U','},
        {"Points1", "points", {14, 0, 8}, U'?'},
        {"part1", "", {18, 0, 8}, U'R'},
        {"Shop", "shop", {-18, 0, -8}, U'$'},
        {"Watch", "Untagged", {-14, 0, -8}, U':'},  // a zone that gives orders: a trigger zone
        {"DropReveal", "Untagged", {-6, 0, -8}, U' '},
        {"Bag", "", {-10, 0, -8}, U'b'},
    };
    GameObject* bag = nullptr;
    run([&](Scene& s) {
        for (const Case& c : cases) {
            if (std::string(c.name) == "Bag") continue;
            GameObject& z = kit::zone(s, nullptr, c.name, c.tag, c.at, {{1, 1, 1}});
            if (std::string(c.name) == "DropReveal")
                for (uw::Collider* volume : z.get_components<uw::Collider>()) volume->set_enabled(false);
        }
        bag = &at(s, "Bag", cases.back().at);
        looks::bag(*bag);
        bag->set_active(false);
    });
    terminal::Grid grid(41, 13);
    terminal::MapView view(terminal::mission_map_kinds());
    terminal::MapFrame frame;
    frame.width = 41;
    frame.height = 13;
    view.draw(grid, frame, *engine.active_scene(), engine.time());
    EXPECT_EQ(seen_at(grid, frame, cases.back().at).glyph, U' ') << "the bag before it is revealed";
    bag->set_active(true);
    view.draw(grid, frame, *engine.active_scene(), engine.time());
    for (const Case& c : cases) {
        EXPECT_EQ(seen_at(grid, frame, c.at).glyph, c.glyph) << c.name << "\n" << grid.to_text();
        EXPECT_TRUE(c.glyph == U' ' || in_legend(c.glyph)) << c.name;
    }
}

TEST_F(MapViewTest, TheVehicleThePlayerDrivesOrRidesIsDrawnAsThePlayers) {
    GameObject* car = nullptr;
    GameObject* bike = nullptr;
    run([&](Scene& s) {
        car = &at(s, "Car", {-6, 0, 0});
        car->add_component<uw::CarController>();
        looks::car(*car, looks::colour::kVehicle);
        // What carries the player's tag may be the vehicle's own trigger.
        at(s, "Seat", {0, 0, 0}, "Player").set_parent(car, false);
        bike = &at(s, "Bike", {6, 0, 0}, "Vehicle");
        bike->add_component<uw::MotorbikeController>();
        GameObject& lean = at(s, "Lean", {});
        lean.set_parent(bike, false);
        looks::motorbike(lean);
    });
    terminal::Grid grid(21, 9);
    terminal::MapView view(terminal::mission_map_kinds());
    terminal::MapFrame frame;
    frame.width = 21;
    frame.height = 9;
    view.draw(grid, frame, *engine.active_scene(), engine.time());
    // The driven car with its heading ahead of it (north), a parked bike.
    EXPECT_EQ(grid.row(3), "    ↑");
    EXPECT_EQ(grid.row(4), "·   C     ·     M   ·");
    EXPECT_EQ(seen_at(grid, frame, {-6, 0, 0}).colour, terminal::Colour::Yellow);
    EXPECT_EQ(seen_at(grid, frame, {6, 0, 0}).colour, terminal::Colour::Cyan);
    // The player gets out and rides the bike.
    car->find_child("Seat")->set_tag("Untagged");
    bike->set_tag("Player");
    bike->transform().set_euler_angles({0, 90, 0});
    view.draw(grid, frame, *engine.active_scene(), engine.time());
    EXPECT_EQ(grid.row(3), "");
    EXPECT_EQ(grid.row(4), "·   C     ·     M→  ·");
    EXPECT_EQ(seen_at(grid, frame, {-6, 0, 0}).colour, terminal::Colour::Cyan);
    EXPECT_EQ(seen_at(grid, frame, {6, 0, 0}).colour, terminal::Colour::Yellow);
}

TEST_F(MapViewTest, ACutsceneDrawsItsFiguresAndTheMapLooksWhereItPlays) {
    kit::Cutscene chain;
    GameObject* player_camera = nullptr;
    run([&](Scene& s) {
        GameObject& player = at(s, "Player", {0, 0, 0}, "Player");
        player_camera = &at(s, "Camera", {0, 2.5f, -4.5f}, uw::Camera::kMainCameraTag);
        player_camera->add_component<uw::Camera>();
        player_camera->add_component<uw::FollowCamera>().target = player;
        kit::Stage stage;
        stage.player_camera = player_camera;
        kit::CutsceneOptions options;
        options.at = {100, 0, 0};
        chain = kit::cutscene_chain(s, nullptr, stage, options);
    });
    terminal::MapView view(terminal::mission_map_kinds());
    Vec3 focus{};
    view.gather(*engine.active_scene());
    EXPECT_FALSE(view.focus(focus)) << "no cutscene: the map follows the player";

    chain.director->PlayCutscene();
    engine.run_for(0.5);
    view.gather(*engine.active_scene());
    ASSERT_TRUE(view.focus(focus));
    // Through the fight's own camera, which looks at its figures.
    EXPECT_EQ(uw::Camera::main(), chain.fight->find_child("Camera")->get_component<uw::Camera>());
    EXPECT_LT(uw::distance(focus, chain.fight->transform().position()), 10) << uw::to_text(focus);
    terminal::Grid grid(21, 13);
    terminal::MapFrame frame;
    frame.width = 21;
    frame.height = 13;
    frame.centre = focus;
    view.paint(grid, frame, engine.time());
    const auto figure = [&](const char* name) {
        return seen_at(grid, frame, chain.fight->find_child(name)->transform().position()).glyph;
    };
    for (const char* name : {"Gangster1", "Gangster2", "Hero", "Friend"})
        EXPECT_EQ(figure(name), U'&') << name;

    // The chase: its police cars, seen through its own camera; and
    // through any other camera of the cutscene's that becomes the main one.
    engine.run_for(10);
    ASSERT_TRUE(chain.police->active_in_hierarchy());
    EXPECT_EQ(uw::Camera::main(), chain.police->find_child("PoliceCamera")->get_component<uw::Camera>());
    view.gather(*engine.active_scene());
    ASSERT_TRUE(view.focus(focus));
    grid.clear();
    frame.centre = focus;
    view.paint(grid, frame, engine.time());
    const GameObject* police_car = chain.police->find_child("PoliceCar1");
    EXPECT_EQ(seen_at(grid, frame, police_car->transform().position()).glyph, U'C');
    EXPECT_EQ(seen_at(grid, frame, police_car->transform().position()).colour, terminal::Colour::Blue);
    chain.police->find_child("PoliceCamera")->get_component<uw::Camera>()->set_enabled(false);
    GameObject& crane = at(*engine.active_scene(), "CraneCamera", {50, 10, 0}, uw::Camera::kMainCameraTag);
    crane.transform().set_euler_angles({90, 0, 0});  // straight down
    crane.add_component<uw::Camera>();
    view.gather(*engine.active_scene());
    ASSERT_TRUE(view.focus(focus));
    EXPECT_NEAR(focus.x, 50, 0.01f);
    EXPECT_NEAR(focus.z, 0, 0.01f);
}

// What the content's looks say the missions' things are, the legend knows:
// a kind it did not know would leave its thing off the map without a word.
class MissionLooks : public uw::testing::GameTest {
protected:
    MissionLooks() {
        register_content(engine);
        LevelManager::Instance.reset();
    }
    ~MissionLooks() override { LevelManager::Instance.reset(); }
};

void looks_under(const GameObject& o, std::vector<const uw::Look*>& out) {
    for (const uw::Look* l : o.get_components<uw::Look>()) out.push_back(l);
    for (const GameObject* child : o.children()) looks_under(*child, out);
}

TEST_F(MissionLooks, EveryMapKindTheMissionsLooksSayTheLegendDraws) {
    const terminal::MapKinds kinds = terminal::mission_map_kinds();
    std::set<std::string> said;
    for (int32_t mission = 1; mission <= 10; ++mission) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        GameManager::Instance().CurrentLevel = mission;
        engine.load_scene(4);
        engine.step();
        std::vector<const uw::Look*> looks;
        for (const GameObject* root : engine.active_scene()->roots()) looks_under(*root, looks);
        for (const uw::Look* l : looks) {
            if (l->map.empty()) continue;
            said.insert(l->map.kind);
            EXPECT_NE(kinds.kind_of(*l), nullptr)
                << l->game_object().path() << " says \"" << l->map.kind << "\"";
        }
    }
    // The missions between them show every kind of thing the legend has
    // for the world (a lying item only in a fixture, a shot only in flight).
    for (const char* kind :
         {on_map::kPlayer, on_map::kGunman,    on_map::kCivilian,  on_map::kPasserBy, on_map::kFigure,
          on_map::kCar,    on_map::kPolice,    on_map::kMotorbike, on_map::kTraffic,  on_map::kBag,
          on_map::kShop,   on_map::kFinish,    on_map::kGunfight,  on_map::kPickup,   on_map::kReward,
          on_map::kBoss,   on_map::kGangsters, on_map::kDrop,      on_map::kParking,  on_map::kCashMachine})
        EXPECT_EQ(said.count(kind), 1u) << kind;
}

}  // namespace

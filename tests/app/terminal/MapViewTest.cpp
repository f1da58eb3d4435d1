// The mission map drawn from a small world, and the table of kinds that
// later kinds of thing plug into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/terminal/MapView.h"
#include "app/terminal/MissionKinds.h"
#include "combat/EnemyBehaviour.h"
#include "content/kit/Stage.h"
#include "content/kit/Story.h"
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
#include "story/CheckTriggers.h"
#include "story/FightingScene.h"
#include "story/ManageCutsene.h"
#include "story/PoliceScene.h"
#include "support/EngineFixture.h"

namespace {

using uw::GameObject;
using uw::Scene;
using uw::Vec3;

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

class MapViewTest : public uw::testing::EngineTest {
protected:
    // North is up; one column a metre, one row two; the player in the
    // middle, facing east.
    void build_world(Scene& s) {
        box(at(s, "Ground", {0, -0.5f, 0}), {100, 1, 100});
        box(at(s, "Wall", {5, 1.5f, 0}), {4, 3, 2});
        box(at(s, "Zone", {-5, 0, 4}), {3, 3, 3}, true);
        box(at(s, "Shop", {-5, 0, -4}, "shop"), {2, 2, 2}, true);
        GameObject& guard = at(s, "Guard", {0, 0, 6});
        guard.add_component<uw::CharacterController>();
        guard.add_component<uw::CharacterHealth>();
        body = &at(s, "Body", {3, 0, 6}).add_component<uw::CharacterHealth>();
        GameObject& crate = at(s, "Crate", {-2, 0.5f, 0});
        crate.add_component<uw::Rigidbody>();
        box(crate, {1, 1, 1});
        GameObject& pickup = at(s, "Pickup", {2, 0, -4});
        pickup.add_component<uw::ItemPickup>();
        auto& reach = pickup.add_component<uw::SphereCollider>();
        reach.is_trigger = true;
        // Kept to hand out, lying nowhere: not on the map.
        at(s, "Kept", {-8, 0, -6}).add_component<uw::ItemPickup>();
        at(s, "Shot", {-3, 1, -6}).add_component<uw::Projectile>();
        GameObject& player = at(s, "Player", {0, 0, 0}, "Player");
        player.transform().set_euler_angles({0, 90, 0});
        player.add_component<uw::CharacterController>();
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
        "          o  x",  // a guard, and a body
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

TEST_F(MapViewTest, ANewKindIsOneEntryAndWinsOverWhatElseItsObjectIs) {
    run([&](Scene& s) { build_world(s); });
    body->damage_by(1000);
    terminal::MapKinds kinds = terminal::mission_map_kinds();
    kinds.add<Beacon>(terminal::kLayerCharacter + 1, "beacon", [](terminal::MapPainter& p, const Beacon& b) {
        p.mark(b.transform().position(), b.lit ? U'B' : U'b', {});
    });
    // An extra kind draws besides the object's main one: a halo to the east.
    kinds.add_extra<Beacon>(terminal::kLayerFlash, "beacon halo",
                            [](terminal::MapPainter& p, const Beacon& b) {
                                if (b.lit) p.mark(b.transform().position() + Vec3{1, 0, 0}, U')', {});
                            });
    // An effect over the whole map, like a screen fade.
    kinds.add_effect<Beacon>([](terminal::MapPainter& p, const Beacon& b) {
        if (b.blackout) p.dim(1);
    });

    // Before the beacon exists, the guard's row as before.
    EXPECT_EQ(draw(kinds)[1], "          o  x");
    auto& beacon = beacon_object->add_component<Beacon>();
    // A character that is also a beacon is drawn as the beacon.
    beacon_object->add_component<uw::CharacterHealth>();
    EXPECT_EQ(draw(kinds)[1], "  b       o  x");
    beacon.lit = true;
    EXPECT_EQ(draw(kinds)[1], "  B)      o  x");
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
        at(s, "Car", {4, 0, 2}).add_component<uw::CarController>();
        at(s, "Bike", {-4, 0, 2}).add_component<uw::MotorbikeController>();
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

TEST_F(MapViewTest, GunmenShowUnhurtHitAndDownAndCiviliansApart) {
    std::vector<uw::CharacterHealth*> health;
    run([&](Scene& s) {
        const Vec3 places[] = {{-6, 0, 2}, {-2, 0, 2}, {2, 0, 2}, {6, 0, 2}};
        for (int k = 0; k < 4; ++k) {
            GameObject& o = at(s, "Person" + std::to_string(k), places[k], k == 3 ? "Civilian" : "Enemy");
            health.push_back(&o.add_component<uw::CharacterHealth>());
            o.add_component<EnemyBehaviour>();
        }
        // A gunman's gun, whose sight reaches over everyone: no zone on the map.
        GameObject& gun = at(s, "Gun", {-6, 1, 2});
        gun.add_component<uw::SimpleTurret>();
        auto& sight = gun.add_component<uw::SphereCollider>();
        sight.is_trigger = true;
        sight.radius = 20;
    });
    health[1]->damage_by(10);
    health[2]->damage_by(1000);
    terminal::Grid grid(21, 9);
    terminal::MapView view(terminal::mission_map_kinds());
    terminal::MapFrame frame;
    frame.width = 21;
    frame.height = 9;
    view.draw(grid, frame, *engine.active_scene(), engine.time());
    EXPECT_EQ(grid.row(3), "    G   G   x   o");
    for (int y = 0; y < grid.height(); ++y)
        EXPECT_EQ(grid.row(y).find(':'), std::string::npos) << "the gun's sight on row " << y;
    EXPECT_EQ(grid.at(4, 3).style.fg, terminal::Colour::Red) << "unhurt";
    EXPECT_EQ(grid.at(8, 3).style.fg, terminal::Colour::Yellow) << "hit";
    EXPECT_EQ(grid.at(16, 3).style.fg, terminal::Colour::Green) << "a civilian";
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

TEST_F(MapViewTest, StoryZonesPlayerZonesAndWhatTheStoryRevealsEachHaveAGlyphInTheLegend) {
    struct Case {
        const char* what;
        Vec3 at;
        char32_t glyph;
    };
    const std::vector<Case> cases = {
        {"Boss", {-18, 0, 8}, U'B'},
        {"gangsters", {-14, 0, 8}, U'g'},
        {"drop", {-10, 0, 8}, U'D'},
        {"carParked", {-6, 0, 8}, U'P'},
        {"atm", {-2, 0, 8}, U'A'},
        {"Vehicle", {2, 0, 8}, U'V'},
        {"FinishPoint", {6, 0, 8}, U'F'},
        {"FiringStart", {10, 0, 8}, U','},
        {"points", {14, 0, 8}, U'?'},
        {"part1", {18, 0, 8}, U'R'},
        {"shop", {-18, 0, -8}, U'$'},
        // What story zones and gunmen point at, with no icon of its own.
        {"bag", {-10, 0, -8}, U'b'},
        {"drop point", {-6, 0, -8}, U'D'},
        {"parking place", {-2, 0, -8}, U'P'},
    };
    GameObject* gunman = nullptr;
    GameObject* bag = nullptr;
    run([&](Scene& s) {
        const auto zone = [&](const std::string& name, const std::string& tag, Vec3 p) -> GameObject& {
            GameObject& o = at(s, name, p, tag);
            box(o, {1, 1, 1}, true);
            return o;
        };
        for (const char* role : {"Boss", "gangsters", "drop", "carParked", "atm", "Vehicle"})
            for (const Case& c : cases)
                if (std::string(c.what) == role) zone(role, role, c.at).add_component<CheckTriggers>();
        zone("FinishPoint", "FinishPoint", cases[6].at);
        zone("FiringStart", "FiringStart", cases[7].at);
        zone("Points1", "points", cases[8].at);
        zone("part1", {}, cases[9].at);
        zone("Shop", "shop", cases[10].at);
        // The bag a flagged gunman leaves, hidden until he falls; the drop
        // point and the parking place a story zone shows later.
        bag = &at(s, "DrugsBag", cases[11].at);
        bag->set_active(false);
        gunman = &at(s, "Gunman", {10, 0, -8}, "Enemy");
        gunman->add_component<EnemyBehaviour>().Bagpos = bag;
        auto& story = zone("Story", {}, {14, 0, -8}).add_component<CheckTriggers>();
        story.dropPos = &at(s, "DropPos", cases[12].at);
        story.CarParkingPoint = &at(s, "CarParkingPoint", cases[13].at);
    });
    terminal::Grid grid(41, 13);
    terminal::MapView view(terminal::mission_map_kinds());
    terminal::MapFrame frame;
    frame.width = 41;
    frame.height = 13;
    view.draw(grid, frame, *engine.active_scene(), engine.time());
    EXPECT_EQ(seen_at(grid, frame, cases[11].at).glyph, U' ') << "the bag before it is revealed";
    bag->set_active(true);
    // The gunman who revealed it is gone from the map; the bag is not.
    view.draw(grid, frame, *engine.active_scene(), engine.time());
    gunman->set_active(false);
    view.draw(grid, frame, *engine.active_scene(), engine.time());
    for (const Case& c : cases) {
        EXPECT_EQ(seen_at(grid, frame, c.at).glyph, c.glyph) << c.what << "\n" << grid.to_text();
        EXPECT_TRUE(in_legend(c.glyph)) << c.what;
    }
}

TEST_F(MapViewTest, TheVehicleThePlayerDrivesOrRidesIsDrawnAsThePlayers) {
    GameObject* car = nullptr;
    GameObject* bike = nullptr;
    run([&](Scene& s) {
        car = &at(s, "Car", {-6, 0, 0});
        car->add_component<uw::CarController>();
        // What carries the player's tag may be the vehicle's own trigger.
        at(s, "Seat", {0, 0, 0}, "Player").set_parent(car, false);
        bike = &at(s, "Bike", {6, 0, 0}, "Vehicle");
        bike->add_component<uw::MotorbikeController>();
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

}  // namespace

// The mission map drawn from a small world, and the table of kinds that
// later kinds of thing plug into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/EnemyBehaviour.h"
#include "platform/core/Engine.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/fade/ScreenFade.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/ItemPickup.h"
#include "platform/packages/onfoot/Projectile.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "play/MapView.h"
#include "play/MissionKinds.h"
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

    std::vector<std::string> draw(const play::MapKinds& kinds) {
        play::Grid grid(21, 9);
        play::MapView view(kinds);
        play::MapFrame frame;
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
    EXPECT_EQ(draw(play::mission_map_kinds()), expected);
}

TEST_F(MapViewTest, ANewKindIsOneEntryAndWinsOverWhatElseItsObjectIs) {
    run([&](Scene& s) { build_world(s); });
    body->damage_by(1000);
    play::MapKinds kinds = play::mission_map_kinds();
    kinds.add<Beacon>(play::kLayerCharacter + 1, "beacon", [](play::MapPainter& p, const Beacon& b) {
        p.mark(b.transform().position(), b.lit ? U'B' : U'b', {});
    });
    // An extra kind draws besides the object's main one: a halo to the east.
    kinds.add_extra<Beacon>(play::kLayerFlash, "beacon halo", [](play::MapPainter& p, const Beacon& b) {
        if (b.lit) p.mark(b.transform().position() + Vec3{1, 0, 0}, U')', {});
    });
    // An effect over the whole map, like a screen fade.
    kinds.add_effect<Beacon>([](play::MapPainter& p, const Beacon& b) {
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
        hidden = &at(s, "Gunman", {8, 0, 6}).add_component<uw::MapItem>();
        hidden->icon = "enemy";
        hidden->hide();
        GameObject& player = at(s, "Player", {0, 0, 0}, "Player");
        player.add_component<uw::MapItem>().icon = "player";
        fade = &at(s, "ScreenFade", {}).add_component<uw::ScreenFade>();
    });
    std::vector<std::string> rows = draw(play::mission_map_kinds());
    EXPECT_EQ(rows[1], "  ◎");                    // the goal's icon; the hidden gunman's is not there
    EXPECT_EQ(rows[3], "      M       C");        // a parked motorbike, a car
    EXPECT_EQ(rows[4], "·         ↑         ·");  // the player (its own icon left to the arrow)
    EXPECT_EQ(rows[6], ".....................");  // the road, a dot a metre
    hidden->show();
    EXPECT_EQ(draw(play::mission_map_kinds())[1], "  ◎               E");

    // The fade covering the screen blanks the map.
    fade->fade_in(0.1f);
    engine.run_for(0.3);
    ASSERT_GE(fade->opacity(), 0.99f);
    for (const std::string& row : draw(play::mission_map_kinds())) EXPECT_EQ(row, "");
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
    });
    health[1]->damage_by(10);
    health[2]->damage_by(1000);
    play::Grid grid(21, 9);
    play::MapView view(play::mission_map_kinds());
    play::MapFrame frame;
    frame.width = 21;
    frame.height = 9;
    view.draw(grid, frame, *engine.active_scene(), engine.time());
    EXPECT_EQ(grid.row(3), "    G   G   x   o");
    EXPECT_EQ(grid.at(4, 3).style.fg, play::Colour::Red) << "unhurt";
    EXPECT_EQ(grid.at(8, 3).style.fg, play::Colour::Yellow) << "hit";
    EXPECT_EQ(grid.at(16, 3).style.fg, play::Colour::Green) << "a civilian";
}

TEST_F(MapViewTest, ThingsFarAwayOrHugeNeverHangOrSpillTheDrawing) {
    run([&](Scene& s) {
        box(at(s, "Continent", {0, 0, 0}), {1e7f, 10, 1e7f});
        at(s, "Lost", {1e30f, 0, -1e30f}).add_component<uw::CharacterHealth>();
        at(s, "Player", {3e9f, 0, 3e9f}, "Player");
    });
    play::Grid grid(30, 10);
    play::MapView view(play::mission_map_kinds());
    play::MapFrame frame;
    frame.y = 1;
    frame.width = 30;
    frame.height = 8;
    frame.centre = {3e9f, 0, 3e9f};
    grid.text(0, 0, "status row");
    view.draw(grid, frame, *engine.active_scene(), 0);
    EXPECT_EQ(grid.row(0), "status row");
    EXPECT_EQ(grid.row(9), "");
}

}  // namespace

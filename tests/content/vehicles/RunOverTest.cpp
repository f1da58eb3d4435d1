// A car or a motorbike driven into a civilian kills it only through the
// civilian's "Collider", three levels below it, and only once.

#include <gtest/gtest.h>

#include <string>

#include "combat/EnemyBehaviour.h"
#include "content/vehicles/VehicleScene.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

namespace vehicles_test {
namespace {

using uw::GameObject;
using uw::Vec3;

class RunOver : public VehicleScene {
protected:
    // Someone standing at `at`, struck through a box `depth` levels below
    // its root, named `part`.
    EnemyBehaviour& person(uw::Scene& s, Vec3 at, const std::string& tag, int depth,
                           const std::string& part) {
        GameObject& root = s.create_object("Person");
        root.set_tag(tag);
        root.transform().set_position(at);
        auto& health = root.add_component<uw::CharacterHealth>();
        health.max_health = 100;
        auto& who = root.add_component<EnemyBehaviour>();
        who.Players = {player};
        GameObject* below = &root;
        for (int level = 1; level <= depth; ++level)
            below = &s.create_object(level == depth ? part : "Level" + std::to_string(level), below);
        auto& box = below->add_component<uw::BoxCollider>();
        box.size = {0.8f, 1.8f, 0.8f};
        box.center = {0, 0.9f, 0};
        struck = below;
        return who;
    }
    // Rides the vehicle the player stands at straight ahead for two seconds.
    void ride_ahead(const char* button) {
        tap(button);
        seconds(1.2);
        input().set_axis(uw::Input::kVertical, 1);
        seconds(2);
        input().set_axis(uw::Input::kVertical, 0);
    }
    GameObject* struck = nullptr;
};

TEST_F(RunOver, ACarKillsACivilianOnlyThroughItsColliderThreeLevelsDown) {
    const struct {
        const char* what;
        const char* tag;
        int depth;
        const char* part;
        bool killed;
    } cases[] = {
        {"a civilian's \"Collider\"", "Civilian", 3, "Collider", true},
        {"a \"Collider\" right under the civilian", "Civilian", 1, "Collider", false},
        {"another part of a civilian", "Civilian", 3, "Body", false},
        {"a gunman's \"Collider\"", "Untagged", 3, "Collider", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uw::Ref<EnemyBehaviour> who;
        build({2.2f, 0, 10}, [&](uw::Scene& s) { who = person(s, {0, 0, 20}, c.tag, c.depth, c.part); });
        ride_ahead("Enter");
        ASSERT_LT(car->transform().position().z, 20) << "the car ran into it";
        seconds(2.1);
        if (c.killed) {
            EXPECT_FALSE(who) << "dead, and gone 2 s later";
        } else {
            ASSERT_TRUE(who);
            EXPECT_FALSE(who->isDead);
        }
        fresh_game();
    }
}

TEST_F(RunOver, AMotorbikeKillsOneToo) {
    uw::Ref<EnemyBehaviour> who;
    build({10, 0, 1.6f}, [&](uw::Scene& s) { who = person(s, {10, 0, 8}, "Civilian", 3, "Collider"); });
    tap("BEnter");
    seconds(1.2);
    input().set_axis(uw::Input::kVertical, 1);
    ASSERT_TRUE(until([&] { return !who || who->isDead; }, 3));
    input().set_axis(uw::Input::kVertical, 0);
    seconds(0.1);
    ASSERT_TRUE(who) << "lying there for 2 s";
    EXPECT_TRUE(who->isDead);
    EXPECT_FALSE(who->isOnce) << "its death handled";
}

TEST_F(RunOver, ACivilianStruckAgainWhileLyingThereDiesOnce) {
    uw::Ref<EnemyBehaviour> who;
    build({2.2f, 0, 10}, [&](uw::Scene& s) { who = person(s, {0, 0, 20}, "Civilian", 3, "Collider"); });
    tap("Enter");
    seconds(1.2);
    input().set_axis(uw::Input::kVertical, 1);
    ASSERT_TRUE(until([&] { return who->isDead; }, 3));
    input().set_axis(uw::Input::kVertical, 0);
    engine.step();
    ASSERT_FALSE(who->isOnce) << "handled";

    uw::Collision again;
    again.collider = struck->get_component<uw::BoxCollider>();
    car_exit->on_collision_enter(again);
    EXPECT_FALSE(who->isOnce) << "no second death to handle";
}

}  // namespace
}  // namespace vehicles_test

// Bringing the car or the motorbike beside the player: the right side
// first, tested only close by; the left over the whole side distance;
// nowhere when both are blocked.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "vehicles/CarAndBikeSpawn.h"

namespace {

using uw::GameObject;
using uw::Vec3;

class Spawner : public ::testing::Test {
protected:
    // The spawner at the origin facing +x (its right is -z), 1 m up for
    // its tests; the car parked far off and inactive.
    void build(std::optional<Vec3> block_right, std::optional<Vec3> block_left) {
        auto scene = std::make_unique<uw::Scene>(4, "Street");
        GameObject& player = scene->create_object("Player");
        player.transform().set_euler_angles({0, 90, 0});
        spawn = &player.add_component<CarAndBikeSpawn>();
        car = &scene->create_object("Car");
        car->transform().set_position({50, 0, 50});
        car->set_active(false);
        bike = &scene->create_object("Bike");
        spawn->Car = car;
        spawn->Bike = bike;
        spawn->CarDistance = 6;
        spawn->BikeDistance = 3;
        spawn->Height = 1;
        auto wall = [&](Vec3 at) {
            GameObject& w = scene->create_object("Wall");
            w.transform().set_position(at);
            w.add_component<uw::BoxCollider>().size = {4, 4, 0.2f};
        };
        if (block_right) wall(*block_right);
        if (block_left) wall(*block_left);
        engine.run_scene(std::move(scene));
        engine.step();
    }
    Vec3 where(const GameObject& o) const { return o.transform().position(); }

    uw::Engine engine;
    CarAndBikeSpawn* spawn = nullptr;
    GameObject* car = nullptr;
    GameObject* bike = nullptr;
};

// Right of the spawner is -z, ahead is +x.
constexpr float kRight = -1;

TEST_F(Spawner, TheCarGoesRightWhenThereIsRoomWithinAMetre) {
    const struct {
        const char* what;
        std::optional<Vec3> right_wall;
        std::optional<Vec3> left_wall;
        float side;  // where the car ends across: metres to the right, negative to the left
    } cases[] = {
        {"a clear street", {}, {}, 3},
        {"a wall 2 m to the right, inside half the side distance", Vec3{0, 0, 2 * kRight}, {}, 3},
        {"a wall 0.5 m to the right", Vec3{0, 0, 0.5f * kRight}, {}, -3},
        {"walls close on the right and 5 m to the left", Vec3{0, 0, 0.5f * kRight}, Vec3{0, 0, 5}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.right_wall, c.left_wall);
        spawn->CarSpawn();
        if (c.side == 0) {
            EXPECT_FALSE(car->active_self()) << "nowhere to put it: it stays as it was";
            EXPECT_EQ(where(*car), (Vec3{50, 0, 50}));
            EXPECT_TRUE(spawn->left_hit().collider);
            continue;
        }
        EXPECT_TRUE(car->active_self());
        // Half the side distance across, 3 m ahead, Height + 2 up.
        const Vec3 at = where(*car);
        EXPECT_NEAR(at.x, 3, 1e-4f);
        EXPECT_NEAR(at.y, 3, 1e-4f);
        EXPECT_NEAR(at.z, c.side * kRight, 1e-4f);
        EXPECT_NEAR(car->transform().euler_angles().y, 90, 1e-3f) << "facing the spawner's way";
        EXPECT_EQ(spawn->right_hit().collider != nullptr, c.side < 0);
    }
}

TEST_F(Spawner, TheBikeUsesItsOwnDistanceAndIsMovedAgainFromWhereverItIs) {
    build({}, {});
    spawn->BikeSpawn();
    EXPECT_NEAR(where(*bike).z, 1.5f * kRight, 1e-4f);
    bike->set_active(false);
    bike->transform().set_position({-40, 0, 0});
    spawn->BikeSpawn();
    EXPECT_TRUE(bike->active_self());
    EXPECT_NEAR(where(*bike).x, 3, 1e-4f);
    EXPECT_EQ(engine.active_scene()->find_named("SpawnProbe"), nullptr) << "nothing left behind";
}

TEST_F(Spawner, ThePointerStaysFreeForTheButtons) {
    build({}, {});
    uw::Input& input = engine.service<uw::Input>();
    input.set_cursor_visible(false);
    input.set_cursor_locked(true);
    engine.run_for(0.05);
    EXPECT_TRUE(input.cursor_visible());
    EXPECT_FALSE(input.cursor_locked());
}

}  // namespace

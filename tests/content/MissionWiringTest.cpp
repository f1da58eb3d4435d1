// The mission scene's shared pieces as a player meets them: the camera
// behind the player in play and its crosshair's shot, and the vehicles,
// which switch that one camera, its traffic and the minimap away and back
// whichever vehicle the player chose in vehicle selection.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "content/Content.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/FollowCamera.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Button.h"
#include "platform/view/Camera.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "support/GameFixture.h"

namespace {

class MissionWiring : public uw::testing::GameTest {
protected:
    MissionWiring() {
        register_content(engine);
        LevelManager::Instance.reset();
    }
    ~MissionWiring() override { LevelManager::Instance.reset(); }

    // The mission as vehicle selection leaves it, placed and its briefing
    // closed.
    // On a fresh installation; `friend_paid` as if an earlier run had met
    // mission 1's friend, so that it opens on its briefing, not its story.
    void start_mission(int32_t level, int32_t vehicle, bool friend_paid = false) {
        reinstall_game();
        if (friend_paid) store.set_int("isFriendDone", 100);
        LevelManager::Instance.reset();
        GameManager::Instance().CurrentLevel = level;
        Preferences::Instance().set_CurrentPlayer(vehicle);
        engine.load_scene(4);
        engine.step();
        engine.run_for(0.7);
        click("Canvas/WholeInstruction/Mission" + std::to_string(level) + "/Close");
        engine.step();
    }
    uw::GameObject& find(const std::string& path) {
        uw::GameObject* o = engine.active_scene()->find_path(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    void click(const std::string& path) {
        auto* button = find(path).get_component<uw::Button>();
        ASSERT_NE(button, nullptr) << path;
        EXPECT_EQ(button->click(), "") << path;
    }
    void tap(const char* button) {
        auto& input = engine.service<uw::Input>();
        input.press(button);
        input.release(button);
    }
    bool run_until(const std::function<bool()>& done, double seconds) {
        const double end = engine.real_time() + seconds;
        while (!done() && engine.real_time() < end) engine.step();
        return done();
    }
    uw::GameObject* main_camera() {
        uw::Camera* c = engine.service<uw::Cameras>().main();
        return c ? &c->game_object() : nullptr;
    }
    uw::GameObject* map_target() {
        return find("Canvas/HUD/Minimap").get_component<uw::Minimap>()->target.get();
    }
    uw::GameObject* spawner_rides() { return find_spawner().parent(); }
    uw::GameObject& find_spawner() {
        for (const char* path : {"Players/Camera/TrafficSpawner", "Vehicles/CarCamera/TrafficSpawner",
                                 "Vehicles/BikeCamera/TrafficSpawner"})
            if (uw::GameObject* o = engine.active_scene()->find_path(path)) return *o;
        throw std::runtime_error("the traffic spawner is nowhere");
    }
};

TEST_F(MissionWiring, TheCrosshairsShotCarriesDownTheStreetInsteadOfMeetingTheGround) {
    start_mission(1, 1, true);
    // On the Old Town's south-west corner, facing north along the pavement.
    const auto& walker = *find("Players/Player1/Character").get_component<uw::Character>();
    uw::Vec3 origin, direction;
    ASSERT_TRUE(walker.aim_ray(origin, direction));
    EXPECT_NEAR(direction.y, 0, 0.02) << "the camera looks level";
    uw::RaycastHit hit;
    const bool met = engine.service<uw::PhysicsWorld>().raycast(
        origin, direction, hit, 100, {uw::kAllLayers, uw::QueryTriggers::Ignore, &walker.game_object()});
    EXPECT_TRUE(!met || hit.distance > 40) << "met " << (hit.game_object() ? hit.game_object()->name() : "")
                                           << " " << hit.distance << " m ahead";
}

// A car and a motorbike, each taken and left with every vehicle choice:
// at the wheel the driving camera is the main one and carries the traffic
// and the minimap follows the vehicle; on foot again, all three are back
// with the character of the chosen set-up.
TEST_F(MissionWiring, EveryVehicleChoiceGetsItsOwnCameraTrafficAndMinimapBackFromTheWheel) {
    const struct {
        int32_t mission;
        const char* vehicle;
        uw::Vec3 beside;
        const char* enter;
        const char* exit;
        const char* camera;
    } rides[] = {
        {3, "Vehicles/Car", {12, 0, -106.4f}, "Enter", "Exit", "Vehicles/CarCamera/Chase"},
        {2, "Vehicles/Bike2", {92, 0, -8.8f}, "BEnter", "BExit", "Vehicles/BikeCamera"},
    };
    for (const auto& r : rides)
        for (int32_t v = 1; v <= 3; ++v) {
            SCOPED_TRACE(std::string(r.vehicle) + ", vehicle " + std::to_string(v));
            start_mission(r.mission, v);
            uw::GameObject& character = find("Players/Player" + std::to_string(v) + "/Character");
            uw::GameObject& on_foot = find("Players/Camera");
            EXPECT_EQ(main_camera(), &on_foot);
            EXPECT_EQ(on_foot.get_component<uw::FollowCamera>()->target.get(), &character);
            EXPECT_EQ(map_target(), &character);
            for (int other = 1; other <= 3; ++other)
                EXPECT_EQ(find("Canvas/HUD/HumanControls/SpawnButtons" + std::to_string(other)).active_self(),
                          other == v)
                    << "only the set-up in play has its spawn buttons";

            character.transform().set_position(r.beside);
            const bool door = std::string(r.enter) == "Enter";
            ASSERT_TRUE(run_until(
                [&] { return find(door ? "Canvas/HUD/CarDoor" : "Canvas/HUD/BikeEnter").active_self(); }, 1));
            tap(r.enter);
            ASSERT_TRUE(run_until([&] { return main_camera() == &find(r.camera); }, 3));
            EXPECT_EQ(map_target(), &find(r.vehicle));
            EXPECT_EQ(spawner_rides(), &find(door ? "Vehicles/CarCamera" : "Vehicles/BikeCamera"));

            engine.run_for(1);
            tap(r.exit);
            ASSERT_TRUE(run_until([&] { return main_camera() == &on_foot; }, 3));
            EXPECT_EQ(map_target(), &character);
            EXPECT_EQ(spawner_rides(), &on_foot);
            EXPECT_TRUE(character.active_in_hierarchy());
            EXPECT_EQ(character.tag(), "Player");
        }
}

}  // namespace

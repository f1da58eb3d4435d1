#pragma once
// A small street with everything the hand-over between walking and riding
// touches: the on-foot player walking on the real character controller, a
// drivable car on the real car controller with its chase camera and
// dashboard, three motorbikes on the real motorbike controller sharing one
// camera, the screen fade, the minimap, the HUD's buttons and panels, the
// sounds, a traffic spawner riding the camera in use, and a mission
// manager that counts the level checks. The vehicles and the player's
// VehicleEnter are built and wired by the scene kit, as the mission
// scene's are.
//
// Witnesses on the objects the switches turn on and off write, each time,
// the time since `mark()` and the facts that hold then, so a test can read
// the order of the switches behind the cover.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameManager.h"
#include "vehicles/BikeExit.h"
#include "vehicles/VehicleEnter.h"
#include "vehicles/VehicleExit.h"

namespace uw {
class AudioListener;
class Camera;
class CarCamera;
class CarCameraConfig;
class CarCameraManager;
class CarController;
class ControlGroup;
class MapItem;
class MotorbikeCamera;
class MotorbikeController;
class ScreenFade;
}  // namespace uw

namespace vehicles_test {

// Stands in for the mission manager: counts the checks asked of it.
class LevelChecks : public LevelManager {
    UW_COMPONENT(LevelChecks)
public:
    int32_t checks = 0;
    void Count() { ++checks; }
    void on_create() override { install_level_checker(); }
    void on_start() override {}
    void on_frame() override {}
};

// Writes into the scene's journal each time its object comes on or goes off.
class Witness : public uw::Component {
    UW_COMPONENT(Witness)
public:
    std::function<void(const std::string&)> note;
    void on_enable() override {
        if (note) note(name() + " on");
    }
    void on_disable() override {
        if (note) note(name() + " off");
    }
};

struct Bike {
    uw::GameObject* object = nullptr;
    BikeExit* exit = nullptr;
    uw::MotorbikeController* controller = nullptr;
    uw::GameObject* rider = nullptr;
};

class VehicleScene : public ::testing::Test {
protected:
    VehicleScene();
    ~VehicleScene() override;

    // Builds the street; `more` adds to it before it runs. The player
    // stands at `player_at`, the car at (0, 0, 10) facing +z, the bikes at
    // x = 10, 14 and 18.
    void build(uw::Vec3 player_at = {0, 0, 0}, const std::function<void(uw::Scene&)>& more = {});
    // A trigger zone of 2 m a side standing on the street.
    uw::GameObject& zone(uw::Scene& s, const std::string& name, const std::string& tag, uw::Vec3 at);

    // A new game state, profile and balance, as a new process would have
    // (the store stays), for a table of cases built one after another.
    void fresh_game();
    void tap(std::string_view button);
    void seconds(double s);
    // Steps until `done` holds, at most `limit` seconds; false if it never did.
    bool until(const std::function<bool()>& done, double limit = 10);
    // From now on the journal counts time from here.
    void mark();
    double since_mark() const { return engine.time() - mark_; }
    // The facts of the hand-over that hold now, in a fixed order.
    std::string facts() const;
    std::vector<std::string> journal_since_mark() const { return journal; }

    GameManager& game() { return GameManager::Instance(); }
    uw::Input& input() { return engine.service<uw::Input>(); }
    bool logged(std::string_view text) const { return engine.log().contains(text); }

    uw::Engine engine;
    uw::SettingsStore& store;
    std::vector<std::string> journal;

    LevelChecks* checks = nullptr;
    uw::GameObject* setup = nullptr;
    uw::GameObject* player = nullptr;
    VehicleEnter* enter = nullptr;
    uw::GameObject* player_camera = nullptr;
    uw::GameObject* traffic = nullptr;

    uw::GameObject* car = nullptr;
    VehicleExit* car_exit = nullptr;
    uw::CarController* car_controller = nullptr;
    uw::CarCameraConfig* car_config = nullptr;
    uw::MapItem* car_icon = nullptr;
    uw::GameObject* driving_camera = nullptr;
    uw::GameObject* chase_camera = nullptr;
    uw::CarCamera* chase = nullptr;
    uw::CarCameraManager* views = nullptr;
    uw::GameObject* dashboard = nullptr;

    Bike bikes[3];
    uw::GameObject* bike_camera = nullptr;
    uw::MotorbikeCamera* bike_view = nullptr;

    uw::ScreenFade* fade = nullptr;
    uw::Minimap* map = nullptr;
    uw::Image* crosshair = nullptr;
    uw::GameObject* car_door = nullptr;
    uw::GameObject* bike_door = nullptr;
    uw::GameObject* shop_button = nullptr;
    uw::GameObject* human_controls = nullptr;
    uw::ControlGroup* human_group = nullptr;
    uw::GameObject* controls = nullptr;
    uw::GameObject* driving_controls = nullptr;
    uw::GameObject* marker = nullptr;
    uw::GameObject* engine_sound = nullptr;
    uw::GameObject* steps_sound = nullptr;
    uw::GameObject* walk_music = nullptr;
    uw::GameObject* fire_music = nullptr;
    uw::GameObject* dialog = nullptr;
    uw::Text* coins = nullptr;

private:
    void note(const std::string& what);
    double mark_ = 0;
    bool closing_ = false;
};

}  // namespace vehicles_test

#pragma once
// A small mission scene for the scene kit's tests, built the way the
// mission scene is: a ground with its navigation mesh, a mission manager
// with ten (empty) missions, the HUD with the crosshair, the aiming aids,
// the coin display and the kit's vehicle controls, the sounds, the
// minimap, the screen fade, three player set-ups with the on-foot camera
// behind the first, the motorbike camera and the story and message panels;
// the players wired by the kit. Each test adds the pieces it tries, with
// the kit's builders, to the world or to the mission played.
//
// Frames are 0.02 s, one physics step each; the profile plays vehicle 1.

#include <functional>
#include <string>
#include <vector>

#include "content/kit/Stage.h"
#include "mission/LevelManager.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameManager.h"
#include "support/EngineFixture.h"

namespace uw {
class CharacterHealth;
}

namespace kit_test {

class KitScene : public uw::testing::EngineTest {
protected:
    static constexpr double kFrame = 0.02;

    KitScene();
    ~KitScene() override;

    struct Where {
        uw::Scene& scene;
        kit::Stage& stage;
        uw::GameObject& world;    // always on
        uw::GameObject& mission;  // the content of the mission played
    };
    // Builds the scene, lets the test add its pieces, runs it through its
    // first frames (the player placed, the briefing closed) and stands the
    // player at `player_at` facing north.
    void build(const std::function<void(Where&)>& pieces, int32_t mission = 1, int32_t objectives = 1,
               uw::Vec3 player_at = {});

    // ---- the player's fingers
    void tap(std::string_view button);
    void click(const std::string& path);
    // Walks toward `to` on the stick until within `near` metres; false if
    // it took longer than `limit` seconds.
    bool walk_to(uw::Vec3 to, float near = 0.5f, double limit = 20);
    void stick(float right, float forward);
    void turn_to(uw::Vec3 point);

    // ---- time
    void seconds(double s) { engine.run_for(s); }
    // Steps until `done` holds, at most `limit` seconds of real time (which
    // passes while the game is paused); false if it never did.
    bool until(const std::function<bool()>& done, double limit = 10);

    std::vector<std::string> errors() const;
    GameManager& game() { return GameManager::Instance(); }
    uw::Input& input() { return engine.service<uw::Input>(); }

    uw::SettingsStore& store;
    kit::Stage stage;
    LevelManager* manager = nullptr;
    uw::GameObject* player = nullptr;  // vehicle 1's character
    uw::CharacterHealth* player_health = nullptr;
};

}  // namespace kit_test

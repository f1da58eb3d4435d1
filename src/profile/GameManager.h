#pragma once
// The game state of the running process, never stored: the mission being
// played, its objectives and status, car or motorbike, head shots, which
// aiming aids are on, and a few story flags. It survives scene loads and
// ends with the process.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Describe.h"

namespace uw {
class GameObject;
}

class GameManager {
    UW_RECORD(GameManager)
public:
    // The one game state, made on first use, kept until the end.
    static GameManager& Instance();

    int32_t vehicleSelected = 1;
    int32_t CurrentLevel = 1;
    std::optional<std::string> GameStatus;  // none while the mission runs, "Loose", "Win", "asc"
    float CurrentTime = 0;
    int32_t Objectives = 0;
    bool car = false;
    bool bike = false;
    int32_t headShootBonus = 0;
    bool isAutoAim = false;
    bool isAutoHeadShoot = false;
    bool isAutoReload = false;
    bool isGameStart = false;
    std::string bikeName;
    int32_t storyNo = 0;

    // For callers without a reference to the mission manager: calls
    // LevelCheck of the LevelManager on the object tagged "GameController".
    void LevelCheck();

    // How a mission manager on `controller` is asked for its level check:
    // the mission manager lives in the layer above and puts this in when
    // it is made. False when `controller` holds none.
    using LevelChecker = bool (*)(uw::GameObject& controller);
    static void set_level_checker(LevelChecker check);

    // Test hook: drops the game state so that the next Instance() makes a
    // new one, as a fresh process would. The game never calls it.
    static void forget_instance_for_tests();

private:
    GameManager() = default;
};

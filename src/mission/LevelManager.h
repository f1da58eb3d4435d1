#pragma once
// The mission manager of the mission scene. One scene serves every mission:
// the manager switches on the content of the mission being played, picks
// the player set-up of the chosen vehicle, resets the game state, places
// the player, keeps the clock and the aid counters, decides when the
// mission is won or lost, pays the reward, and leaves the scene through the
// result panels' controls. It also pauses, resumes and revives.
//
// Other components reach it through `Instance`; the player's death and the
// finish points go through `GameManager::LevelCheck`, which finds it by the
// tag "GameController".

#include <cstdint>
#include <string>
#include <vector>

#include "mission/Level_Data.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class LevelManager : public uw::Component {
    UW_COMPONENT(LevelManager)
public:
    // The manager of the loaded mission scene. A handle: once that scene is
    // unloaded it reads as none, so the next scene's manager takes over.
    static uw::Ref<LevelManager> Instance;
    // "points" triggers reached in this mission.
    static int32_t gameGrades;

    std::vector<uw::Ref<uw::GameObject>> Players;  // one set-up per vehicle, vehicle 1 first
    uw::Ref<uw::GameObject> Player_Main;           // the chosen set-up
    std::vector<Level_Data> Levels;                // mission 1 first
    int32_t Current = 0;                           // the mission being played, from 1
    int32_t LastLevel = 10;                        // the mission that ends on the final panel
    float LevelTime = 0;                           // the mission clock, seconds
    uw::Ref<uw::GameObject> Instruction_Panel;
    uw::Ref<uw::Text> Instruction_txt;
    uw::Ref<uw::GameObject> HelpingIns;
    uw::Ref<uw::GameObject> LoadingScreen;
    uw::Ref<uw::Image> FillBar;  // may be absent
    uw::AsyncLoad async;         // the scene load on its way, if any
    uw::Ref<uw::GameObject> ShopTrigger;
    uw::Ref<uw::GameObject> ATMTrigger;
    uw::Ref<uw::GameObject> LevelComplete;
    uw::Ref<uw::GameObject> FinalComplete;
    uw::Ref<uw::GameObject> LevelFailed;
    uw::Ref<uw::GameObject> Level3FailedInfo;
    uw::Ref<uw::GameObject> Level5FailedInfo;
    uw::Ref<uw::GameObject> Level7FailedInfo;
    uw::Ref<uw::GameObject> Level10FailedInfo;
    uw::Ref<uw::GameObject> LevelCompleteSFX;
    uw::Ref<uw::GameObject> LevelFailedSFX;
    uw::Ref<uw::Text> Timer;
    uw::Ref<uw::Text> HealthBonus;
    uw::Ref<uw::Text> TimeBonus;
    uw::Ref<uw::Text> HeadShootBonus;
    // The last mission ends on a panel of its own, with its own reward
    // lines; a line missing there counts on the mission panel's.
    uw::Ref<uw::Text> FinalHealthBonus;
    uw::Ref<uw::Text> FinalTimeBonus;
    uw::Ref<uw::Text> FinalHeadShootBonus;
    uw::Ref<uw::Text> TotalBucks;
    float TimeBucks = 0;
    float HealthBucks = 0;
    uw::Ref<uw::Slider> helth;  // the player's health bar
    uw::Ref<uw::Text> Headshhot;
    uw::Ref<uw::Text> AutoAim;
    uw::Ref<uw::Text> Reload;
    uw::Ref<uw::AudioSource> coinsaudio;
    uw::Ref<uw::GameObject> retrive;  // the revive offer
    uw::Ref<uw::Text> totalrevive;

    // The reward tables: by the clock in seconds, and by the health bar.
    static float TimeBonusFor(float levelTime);
    static float HealthBonusFor(float health);
    // "mm:ss" of whole seconds; the minutes grow past two digits.
    static std::string ClockText(float levelTime);

    // ---- mission start
    void SpawnPlayer();
    void LoadWeapons();
    void ShowInstruction();
    void ShowWholeInstruction();
    void HideInstruction();

    // ---- the level check, asked by whatever finishes an objective
    void LevelCheck();
    void FailedInformation();

    // ---- leaving the mission scene
    void NextLevel();
    void RetryLevel();
    void MainMenu();
    void Store();
    void ExitGame();
    uw::Sequence LevelStart(int32_t level);

    // ---- pause and revive
    void PauseGame();
    void ResumeGame();
    void retriveup();
    void LevelFailedMethod();

    // Lets the game state, a layer below, ask the manager on the object
    // tagged "GameController" for its level check. Every manager puts it in
    // when it is made.
    static void install_level_checker();

    void on_create() override;
    void on_start() override;
    void on_frame() override;

private:
    void ActivateLevel();
    uw::Sequence PlayerSponing();
    void GameTimer();
    uw::Sequence Game_LevelFailed();
    uw::Sequence Game_LevelComplete();
    void UpdateLevel();
    void BucksCheck();
    uw::Sequence CoinsAdjustwait(uw::Ref<uw::Text> text, float amount, int32_t count);
    void onRewardedVideoCompleted();

    // The element of `Players` for the profile's vehicle number, or the
    // first one when that number names none.
    uw::GameObject* choose_player_setup();
    // The mission's record, or none when the scene has no missions at all.
    const Level_Data* current_level() const;
    bool last_mission() const;
    void stop_game_time();
    void revive_player();
    void show_result_adverts();
    void show_banner_again();
};

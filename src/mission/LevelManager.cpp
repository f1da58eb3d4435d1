#include "mission/LevelManager.h"

#include <cmath>
#include <limits>

#include "platform/audio/Sound.h"
#include "platform/core/Engine.h"
#include "platform/packages/onfoot/Respawner.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "profile/GameCurrency.h"
#include "profile/GameManager.h"
#include "profile/PlayerData.h"
#include "profile/Preferences.h"
#include "profile/SceneIndex.h"

uw::Ref<LevelManager> LevelManager::Instance;
int32_t LevelManager::gameGrades = 0;

namespace {

// Paid per head shot, so 3 of them bring 1500.
constexpr float kHeadShotBucks = 500;

std::string level_number() { return std::to_string(GameManager::Instance().CurrentLevel); }
void set_active(const uw::Ref<uw::GameObject>& o, bool on) { o->set_active(on); }

// Whole units toward zero, held within the 32-bit range: a clock or a
// reward far past it must not turn into nonsense.
int32_t truncated(float v) {
    // Converting NaN or an out-of-range float to an integer is undefined in C++, so these cases
    // are settled before the cast.
    if (std::isnan(v)) return 0;
    // This is the largest float below 2^31; the next one up is 2^31 itself, which no longer fits.
    if (v >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

UW_DESCRIBE(LevelManager, uw::Component) {
    using L = LevelManager;
    d.static_field("Instance", &L::Instance)
        .static_field("gameGrades", &L::gameGrades)
        .field("Players", &L::Players)
        .field("Player_Main", &L::Player_Main)
        .field("Levels", &L::Levels)
        .field("Current", &L::Current)
        .field("LastLevel", &L::LastLevel)
        .field("LevelTime", &L::LevelTime)
        .field("Instruction_Panel", &L::Instruction_Panel)
        .field("Instruction_txt", &L::Instruction_txt)
        .field("HelpingIns", &L::HelpingIns)
        .field("LoadingScreen", &L::LoadingScreen)
        .field("FillBar", &L::FillBar)
        // A running load is no scene thing; scripts see whether there is one.
        .property<bool>("async", [](L& m) { return m.async != nullptr; })
        .field("ShopTrigger", &L::ShopTrigger)
        .field("ATMTrigger", &L::ATMTrigger)
        .field("LevelComplete", &L::LevelComplete)
        .field("FinalComplete", &L::FinalComplete)
        .field("LevelFailed", &L::LevelFailed)
        .field("Level3FailedInfo", &L::Level3FailedInfo)
        .field("Level5FailedInfo", &L::Level5FailedInfo)
        .field("Level7FailedInfo", &L::Level7FailedInfo)
        .field("Level10FailedInfo", &L::Level10FailedInfo)
        .field("LevelCompleteSFX", &L::LevelCompleteSFX)
        .field("LevelFailedSFX", &L::LevelFailedSFX)
        .field("Timer", &L::Timer)
        .field("HealthBonus", &L::HealthBonus)
        .field("TimeBonus", &L::TimeBonus)
        .field("HeadShootBonus", &L::HeadShootBonus)
        .field("FinalHealthBonus", &L::FinalHealthBonus)
        .field("FinalTimeBonus", &L::FinalTimeBonus)
        .field("FinalHeadShootBonus", &L::FinalHeadShootBonus)
        .field("TotalBucks", &L::TotalBucks)
        .field("TimeBucks", &L::TimeBucks)
        .field("HealthBucks", &L::HealthBucks)
        .field("helth", &L::helth)
        .field("Headshhot", &L::Headshhot)
        .field("AutoAim", &L::AutoAim)
        .field("Reload", &L::Reload)
        .field("coinsaudio", &L::coinsaudio)
        .field("retrive", &L::retrive)
        .field("totalrevive", &L::totalrevive)
        .op("SpawnPlayer", &L::SpawnPlayer)
        .op("LoadWeapons", &L::LoadWeapons)
        .op("ShowInstruction", &L::ShowInstruction)
        .op("ShowWholeInstruction", &L::ShowWholeInstruction)
        .op("HideInstruction", &L::HideInstruction)
        .op("ActivateLevel", &L::ActivateLevel)
        .seq("PlayerSponing", &L::PlayerSponing)
        .op("GameTimer", &L::GameTimer)
        .op("LevelCheck", &L::LevelCheck)
        .seq("Game_LevelFailed", &L::Game_LevelFailed)
        .seq("Game_LevelComplete", &L::Game_LevelComplete)
        .op("UpdateLevel", &L::UpdateLevel)
        .op("BucksCheck", &L::BucksCheck)
        .op("FailedInformation", &L::FailedInformation)
        .op("NextLevel", &L::NextLevel)
        .op("RetryLevel", &L::RetryLevel)
        .op("MainMenu", &L::MainMenu)
        .op("Store", &L::Store)
        .op("ExitGame", &L::ExitGame)
        .seq("LevelStart", &L::LevelStart)
        .op("PauseGame", &L::PauseGame)
        .op("ResumeGame", &L::ResumeGame)
        .op("retriveup", &L::retriveup)
        .op("onRewardedVideoCompleted", &L::onRewardedVideoCompleted)
        .op("LevelFailedMethod", &L::LevelFailedMethod);
}

// ---------------------------------------------------------------- rewards

float LevelManager::TimeBonusFor(float levelTime) {
    // The upper bounds are inclusive: 60 s pays 5000, 60.5 s already 3000. Past 300 s the bonus
    // stays at 1000, so a finished mission is never without a time bonus.
    if (levelTime <= 60) return 5000;
    if (levelTime <= 180) return 3000;
    if (levelTime <= 300) return 2000;
    return 1000;
}

float LevelManager::HealthBonusFor(float health) {
    // Runs the other way from time: more health left pays more. The bounds are inclusive, so 75
    // pays 3000 and 76 pays 5000, while 0 still pays 1000.
    if (health <= 25) return 1000;
    if (health <= 50) return 2000;
    if (health <= 75) return 3000;
    return 5000;
}

std::string LevelManager::ClockText(float levelTime) {
    // Fractions are dropped, not rounded: 125.9 s becomes 125 and reads "02:05". Minutes do not
    // roll over into hours, so 3600 s reads "60:00".
    const int32_t s = truncated(levelTime);
    return uw::format_padded(s / 60) + ":" + uw::format_padded(s % 60);
}

// ---------------------------------------------------------------- mission start

uw::GameObject* LevelManager::choose_player_setup() {
    if (Players.empty()) {
        uw::log_error("LevelManager: the scene has no player set-ups");
        return nullptr;
    }
    const int32_t vehicle = Preferences::Instance().CurrentPlayer();
    // Vehicles count from 1 and the list from 0, so vehicle 2 plays Players[1]. The lower bound is
    // tested first because a negative number cast to size_t would be huge.
    if (vehicle >= 1 && static_cast<size_t>(vehicle) <= Players.size()) return Players[vehicle - 1].get();
    // A save edited by hand, or a vehicle this build does not have: play
    // with the first set-up and leave the save alone.
    uw::log_error("LevelManager: vehicle " + std::to_string(vehicle) +
                  " has no player set-up here; the first one plays");
    return Players.front().get();
}

const Level_Data* LevelManager::current_level() const {
    // Missions count from 1 too: with 10 entries, 1 to 10 are valid. Callers test for null and
    // skip their mission part, which is how a scene without missions stays running.
    if (Current < 1 || static_cast<size_t>(Current) > Levels.size()) return nullptr;
    return &Levels[Current - 1];
}

void LevelManager::install_level_checker() {
    GameManager::set_level_checker([](uw::GameObject& controller) {
        LevelManager* m = controller.get_component<LevelManager>();
        if (!m) return false;
        // Called as its operation, so that a failure in it is the manager's,
        // logged, and the caller goes on.
        uw::Engine& engine = uw::Engine::current();
        const std::string wrong = engine.call_operation(*m, "LevelCheck", uw::Value(), nullptr, false);
        if (!wrong.empty()) engine.log().error("GameManager.LevelCheck: " + wrong);
        return true;
    });
}

void LevelManager::on_create() {
    install_level_checker();
    // A manager of a scene that has gone reads as none and is replaced.
    if (!Instance) Instance = this;

    Player_Main = choose_player_setup();
    for (const uw::Ref<uw::GameObject>& p : Players)
        if (p && p != Player_Main) p->set_active(false);

    GameManager& game = GameManager::Instance();
    Current = game.CurrentLevel;
    if (Levels.empty()) {
        uw::log_error("LevelManager: the scene has no missions");
    } else if (!current_level()) {
        // The mission played is mission 1, so everything after (the reward,
        // the unlocking, the events, the next mission) counts it as that.
        uw::log_error("LevelManager: mission " + std::to_string(Current) +
                      " is not in this scene; mission 1 plays");
        Current = 1;
        game.CurrentLevel = 1;
    }
    uw::design_event("User_Started_" + level_number());
    if (ShopTrigger) ShopTrigger->set_active(Current != 1);
}

void LevelManager::on_start() {
    uw::engine().set_time_scale(1);
    // Static, so it outlives the scene and has to be cleared for each mission.
    gameGrades = 0;
    if (LoadingScreen) LoadingScreen->set_active(true);

    GameManager& game = GameManager::Instance();
    // GameManager is shared between scenes, so a retry would otherwise start with the last result:
    // a leftover "Win" would make LevelCheck return at once.
    game.GameStatus.reset();
    game.isAutoAim = false;
    game.isAutoHeadShoot = false;
    game.storyNo = -1;
    uw::ads().show_banner();
    uw::ads().hide_big_banner();
    game.headShootBonus = 0;
    if (TotalBucks) TotalBucks->text = "$ " + std::to_string(GameCurrency::Instance().Currency());

    // This only starts the sequence; the player is moved after its first wait, by which time the
    // calls below have switched the mission's objects on.
    SpawnPlayer();
    ActivateLevel();
    ShowInstruction();
    ShowWholeInstruction();
}

void LevelManager::SpawnPlayer() { start_sequence(PlayerSponing(), "PlayerSponing"); }

uw::Sequence LevelManager::PlayerSponing() {
    // Both waits run in game time, so on_start has to set the time scale to 1 before this starts.
    // The loading screen covers the move and goes away about 0.6 s after the start.
    co_await uw::wait_seconds(0.3);
    if (const Level_Data* m = current_level(); m && Player_Main) {
        const uw::Transform& spawn = m->Spawn_Point->transform();
        Player_Main->transform().set_position(spawn.position());
        Player_Main->transform().set_rotation(spawn.rotation());
    }
    co_await uw::wait_seconds(0.3);
    set_active(LoadingScreen, false);
}

void LevelManager::ActivateLevel() {
    const Level_Data* m = current_level();
    if (!m) return;
    set_active(m->Level_Object, true);
    // LevelCheck reads a count of 0 as a win, so this must be set before the first check.
    GameManager::Instance().Objectives = m->Objective;
    // The clock counts up from here, so a mission with a start value above 0 uses up part of its
    // time bonus from the outset.
    LevelTime = m->Level_Time;
}

void LevelManager::LoadWeapons() {
    auto* data = Player_Main->get_component<PlayerData>();
    if (data) data->loadWeapons();
}

void LevelManager::ShowInstruction() {
    const Level_Data* m = current_level();
    if (!m) return;
    Instruction_txt->text = m->Instruction;
    set_active(Instruction_Panel, true);
}

void LevelManager::ShowWholeInstruction() {
    // Sound stays paused until HideInstruction, which is the other half of this call; closing the
    // briefing in another way would leave the mission silent.
    uw::engine().service<uw::Sound>().pause_all();
    if (const Level_Data* m = current_level()) set_active(m->WholeInstruction, true);
}

void LevelManager::HideInstruction() {
    uw::engine().service<uw::Sound>().unpause_all();
    // Restores running time along with sound, so closing the briefing leaves neither stopped.
    uw::engine().set_time_scale(1);
    if (const Level_Data* m = current_level()) set_active(m->WholeInstruction, false);
}

// ---------------------------------------------------------------- the running mission

void LevelManager::on_frame() {
    // Progress from 0.9 up is drawn as a full bar: 0.45 shows as 0.45, 0.92 as 1.
    if (async && FillBar) FillBar->set_fill_amount(async->progress() >= 0.9f ? 1.0f : async->progress());
    const Preferences& profile = Preferences::Instance();
    // Polled each frame, so a use or a purchase elsewhere shows without telling this class.
    if (Headshhot) Headshhot->text = std::to_string(profile.AutoHeadShoot());
    if (AutoAim) AutoAim->text = std::to_string(profile.AutoAim());
    if (Reload) Reload->text = std::to_string(profile.AutoReload());
    GameTimer();
}

void LevelManager::GameTimer() {
    LevelTime += uw::engine().delta_time();
    // Copied to GameManager so that other code can read the time without this object.
    GameManager::Instance().CurrentTime = LevelTime;
    if (Timer) Timer->text = ClockText(LevelTime);
}

void LevelManager::LevelCheck() {
    GameManager& game = GameManager::Instance();
    // A mission is won once: a later check (a second finish point, a story
    // zone after the last gunman) must not pay the reward again.
    if (game.GameStatus == "Win") return;
    // Tested before the objectives, so a mission lost with none left is not paid as a win.
    if (game.GameStatus == "Loose") {
        set_active(LevelFailedSFX, true);
        start_sequence(Game_LevelFailed(), "Game_LevelFailed");
        return;
    }
    // Exactly 0 wins; any other count leaves the mission running.
    if (game.Objectives != 0) return;
    // Set before the sequence starts. The reward comes after a 1 s wait, and a second check in
    // that gap has to find the mission already won.
    game.GameStatus = "Win";
    set_active(LevelCompleteSFX, true);
    start_sequence(Game_LevelComplete(), "Game_LevelComplete");
}

// Placed in one helper because both ways of failing and the win show the same set; the big banner
// takes the place of the small one.
void LevelManager::show_result_adverts() {
    uw::ads().show_interstitial(2);
    uw::ads().show_big_banner(uw::BannerPosition::Right);
    uw::ads().hide_banner();
}

void LevelManager::show_banner_again() {
    uw::ads().show_banner();
    uw::ads().hide_big_banner();
}

uw::Sequence LevelManager::Game_LevelFailed() {
    uw::design_event("User_Failed_" + level_number());
    co_await uw::wait_seconds(0.5);
    // Goes through stop_game_time, so a retry or exit pressed during the half second is not frozen
    // by this late step.
    stop_game_time();
    set_active(LevelFailed, true);
    show_result_adverts();
}

uw::Sequence LevelManager::Game_LevelComplete() {
    uw::design_event("User_Completed_" + level_number());
    co_await uw::wait_seconds(1);
    UpdateLevel();
    // Game time is left running here, unlike after a failure: the counting lines wait in game
    // time, and the last of them stops it.
    BucksCheck();
    set_active(last_mission() ? FinalComplete : LevelComplete, true);
    show_result_adverts();
}

bool LevelManager::last_mission() const { return GameManager::Instance().CurrentLevel == LastLevel; }

void LevelManager::UpdateLevel() {
    Preferences& profile = Preferences::Instance();
    const int32_t unlocked = profile.LevelUnlock();
    // Only a win in the newest open mission opens another: with 4 unlocked, replaying 2 changes
    // nothing and winning 4 gives 5. The size test keeps the count from passing the scene's
    // missions.
    if (GameManager::Instance().CurrentLevel == unlocked && static_cast<size_t>(unlocked) < Levels.size())
        profile.set_LevelUnlock(unlocked + 1);
}

void LevelManager::BucksCheck() {
    TimeBucks = TimeBonusFor(LevelTime);
    // Without a health bar the health counts as 0, which still pays the lowest bonus, 1000.
    HealthBucks = HealthBonusFor(helth ? helth->value() : 0);
    const float headShots = kHeadShotBucks * static_cast<float>(GameManager::Instance().headShootBonus);
    Preferences& profile = Preferences::Instance();
    // For example 45 s, health 80 and 2 head shots give 5000 + 5000 + 1000 = 11000.
    profile.set_TotalBucks(TimeBucks + HealthBucks + headShots);

    // Counted on the panel that opens next.
    const bool last = last_mission();
    // A final line that is not set in the scene falls back to the ordinary one, so the sequence
    // still has a text to write to.
    auto line = [last](const uw::Ref<uw::Text>& final_line, const uw::Ref<uw::Text>& mission_line) {
        return last && final_line ? final_line : mission_line;
    };
    // The three sequences start together; the last argument gives each its own delay, and 2 also
    // marks the line that ends the count.
    start_sequence(CoinsAdjustwait(line(FinalHealthBonus, HealthBonus), HealthBucks, 0), "CoinsAdjustwait");
    start_sequence(CoinsAdjustwait(line(FinalTimeBonus, TimeBonus), TimeBucks, 1), "CoinsAdjustwait");
    start_sequence(CoinsAdjustwait(line(FinalHeadShootBonus, HeadShootBonus), headShots, 2),
                   "CoinsAdjustwait");

    GameCurrency& coins = GameCurrency::Instance();
    // The stored total is a float, so it is cut to whole coins and held within range before it
    // reaches the balance.
    coins.set_Currency(truncated(profile.TotalBucks()));
    if (TotalBucks) TotalBucks->text = std::to_string(coins.Currency());
}

// The lines count up one after another, health, time, head shots; the last
// one stops the game under the result panel.
uw::Sequence LevelManager::CoinsAdjustwait(uw::Ref<uw::Text> text, float amount, int32_t count) {
    double first_wait = 0;
    // The gaps leave room for each count, which takes about 0.08 s: health runs from 0.2 s to 0.28
    // s, time from 0.9 s and head shots from 1.4 s.
    switch (count) {
        case 0:
            first_wait = 0.2;
            break;
        case 1:
            first_wait = 0.9;
            break;
        case 2:
            first_wait = 1.4;
            break;
        default:
            // Any other count ends the sequence without touching the text or the game time.
            co_return;
    }
    const bool last_line = count == 2;
    // An empty first or second line can be written at once, since nothing depends on when it ends.
    if (!last_line && amount <= 0) {
        text->text = " 0 ";
        co_return;
    }
    co_await uw::wait_seconds(first_wait);
    // The last line keeps its wait even with nothing to count. Stopping game time earlier would
    // freeze the waits of the other two lines halfway through.
    if (last_line && amount <= 0) {
        text->text = " 0 ";
        stop_game_time();
        co_return;
    }

    if (coinsaudio) coinsaudio->play();
    const int32_t whole = truncated(amount);
    int32_t d = 100;
    co_await uw::wait_seconds(0.02);
    int32_t shown;
    // The divisor runs 100, 20, 4, so 5000 is shown as 50, 250 and 1250 before the full amount is
    // written below the loop.
    do {
        text->text = std::to_string(whole / d);
        // The loop tests the divisor just used, not the next one: after 4, d becomes 0, and the
        // loop must end before dividing by it.
        shown = d;
        d /= 5;
        co_await uw::wait_seconds(0.02);
    } while (shown > 4);
    // Written from the whole amount, because the last step above showed only a quarter of it.
    text->text = std::to_string(whole);
    if (coinsaudio) coinsaudio->stop();
    if (last_line) stop_game_time();
}

void LevelManager::FailedInformation() {
    switch (Current) {
        case 3:
            set_active(Level3FailedInfo, true);
            break;
        case 5:
            set_active(Level5FailedInfo, true);
            break;
        case 7:
            set_active(Level7FailedInfo, true);
            break;
        case 10:
            set_active(Level10FailedInfo, true);
            break;
        default:
            // A mission added since has its hint in its own record.
            if (const Level_Data* m = current_level(); m && m->FailedInfo) set_active(m->FailedInfo, true);
            break;
    }
}

// ---------------------------------------------------------------- leaving the scene

void LevelManager::NextLevel() {
    if (Current != LastLevel) {
        Preferences& profile = Preferences::Instance();
        profile.set_Level(profile.Level() + 1);
        GameManager::Instance().CurrentLevel += 1;
        set_active(LoadingScreen, true);
        start_sequence(LevelStart(scene_index::kLevelSelection), "LevelStart");
    }
    show_banner_again();
}

void LevelManager::RetryLevel() {
    uw::design_event("Restart_Pressed" + level_number());
    set_active(LoadingScreen, true);
    // CurrentLevel is left alone, so the reloaded scene plays the same mission again and on_start
    // resets its state.
    start_sequence(LevelStart(scene_index::kMission), "LevelStart");
    show_banner_again();
}

void LevelManager::MainMenu() {
    set_active(LoadingScreen, true);
    uw::engine().set_time_scale(1);
    start_sequence(LevelStart(scene_index::kMainMenu), "LevelStart");
}

void LevelManager::Store() {
    set_active(LoadingScreen, true);
    uw::engine().set_time_scale(1);
    start_sequence(LevelStart(scene_index::kMission), "LevelStart");
}

// Needs no loading screen or time scale of its own, since LevelStart sets both.
void LevelManager::ExitGame() { start_sequence(LevelStart(scene_index::kMainMenu), "LevelStart"); }

uw::Sequence LevelManager::LevelStart(int32_t level) {
    // Sound paused by the pause or the briefing, and game time stopped by
    // the pause or a result panel, belong to this scene: the next one must
    // not start silent or frozen.
    uw::Sound& sound = uw::engine().service<uw::Sound>();
    if (sound.paused()) sound.unpause_all();
    // Set before async is filled; from then on stop_game_time does nothing, so a late sequence
    // cannot undo this.
    uw::engine().set_time_scale(1);
    async = uw::engine().load_scene_async(level);
    // Starts the bar empty; on_frame moves it for as long as this object lives.
    if (FillBar) FillBar->set_fill_amount(0);
    set_active(LoadingScreen, true);
    co_await uw::wait_until_loaded(async);
}

// Once a scene load is on its way, the lines still counting or a failure
// still to show must not stop the game again: the scene that comes next
// would start with game time stopped, and nothing there starts it.
void LevelManager::stop_game_time() {
    if (async) return;
    uw::engine().set_time_scale(0);
}

// ---------------------------------------------------------------- pause and revive

void LevelManager::PauseGame() {
    uw::design_event("pause_Pressed" + level_number());
    // A pause pressed while a scene is loading leaves the time running, though the sound and the
    // adverts below still change.
    stop_game_time();
    uw::engine().service<uw::Sound>().pause_all();
    uw::ads().show_interstitial(3);
    uw::ads().show_big_banner(uw::BannerPosition::Right);
    uw::ads().hide_banner();
}

// Undoes PauseGame step by step; a step added to one needs its opposite in the other.
void LevelManager::ResumeGame() {
    uw::design_event("resume_Pressed" + level_number());
    uw::ads().hide_big_banner();
    uw::ads().show_banner();
    uw::engine().set_time_scale(1);
    uw::engine().service<uw::Sound>().unpause_all();
}

void LevelManager::retriveup() {
    Preferences& profile = Preferences::Instance();
    // With no potion left nothing happens: the count cannot go below 0, and the revive offer stays
    // open.
    if (profile.RevivePotion() <= 0) return;
    profile.set_RevivePotion(profile.RevivePotion() - 1);
    if (totalrevive) totalrevive->text = std::to_string(profile.RevivePotion());
    revive_player();
}

// The same revive as with a potion, but without taking one from the profile.
void LevelManager::onRewardedVideoCompleted() { revive_player(); }

void LevelManager::revive_player() {
    set_active(retrive, false);
    // Every failure still under way was started by the death being undone
    // (a gunman shot down by the player's last bullets checks the level
    // again while it is lost): let none of them open the failure panel
    // over the revived player.
    stop_sequence("Game_LevelFailed");
    // The respawner stands the character up where it fell; an inactive
    // character stays as it is, and the mission goes on all the same.
    if (Player_Main)
        if (auto* respawner = Player_Main->get_component_in_children<uw::Respawner>()) respawner->spawn();
    GameManager::Instance().GameStatus = "asc";
}

// Shows the failure at once, without the half-second wait and the failure event of
// Game_LevelFailed, and closes the revive offer first.
void LevelManager::LevelFailedMethod() {
    stop_game_time();
    set_active(retrive, false);
    set_active(LevelFailed, true);
    show_result_adverts();
}

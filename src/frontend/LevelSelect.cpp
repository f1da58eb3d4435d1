/*
 * Runs the mission selection screen from lock state to scene change. Opening it sets the buttons
 * from the saved unlock count; a tap stores the chosen mission in both GameManager and
 * Preferences, and a delayed call by name then starts the sequence that loads vehicle selection.
 * That sequence fills async, which on_frame polls to move the loading bar.
 */
#include "frontend/LevelSelect.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "profile/SceneIndex.h"

namespace {

// The first child of a mission button.
void show_lock(uw::Button& b, bool show) {
    if (uw::GameObject* lock = b.game_object().child(0)) lock->set_active(show);
}
}  // namespace

void LevelSelect::on_create() {
    uw::ads().show_banner();
    uw::ads().hide_big_banner();
    // The time scale belongs to the engine, not the scene, so a stop left by the previous scene
    // would carry over to this one.
    uw::engine().set_time_scale(1);
    LevelStatus();
    uw::design_event("Level_Selection_Screen");
}

void LevelSelect::LevelStatus() {
    // Opening the whole row first lets a repeated call clear locks that no longer apply.
    for (const auto& b : LevelButtons) {
        b->interactable = true;
        show_lock(*b, false);
    }
    const int32_t unlocked = Preferences::Instance().LevelUnlock();
    for (size_t i = 0; i < LevelButtons.size(); ++i) {
        // The saved value is a count while i starts at 0: with 3 unlocked, i = 0 to 2 stay open
        // and i = 3 is the first one locked. Comparing as signed 64-bit keeps a negative count
        // from becoming a huge unsigned one.
        if (static_cast<int64_t>(i) < unlocked || !Locked) continue;
        LevelButtons[i]->interactable = false;
        show_lock(*LevelButtons[i], true);
    }
}

void LevelSelect::PlayLevel(int32_t NO) {
    GameManager::Instance().CurrentLevel = NO;
    Preferences::Instance().set_Level(NO);
    // Called by name, so the string must match the op described at the end.
    invoke("waitforAd", kAdSeconds);
}

void LevelSelect::waitforAd() { start_sequence("LevelStart"); }

uw::Sequence LevelSelect::LevelStart() {
    async = uw::engine().load_scene_async(scene_index::kVehicleSelection);
    Load_Screen->set_active(true);
    uw::ads().show_big_banner(uw::BannerPosition::Right);
    uw::ads().hide_banner();
    co_await uw::wait_until_loaded(async);
}

void LevelSelect::BackBtn() { uw::engine().load_scene(scene_index::kMainMenu); }

void LevelSelect::GameQuit() { uw::engine().service<uw::Application>().quit(); }

void LevelSelect::on_frame() {
    if (uw::engine().service<uw::Application>().is_android() &&
        uw::engine().service<uw::Input>().back_key_held())
        uw::engine().load_scene(scene_index::kMainMenu);
    // async is empty until LevelStart has run, so the bar keeps its scene value until then.
    if (async && FillBar) FillBar->set_value(async->progress());
}

UW_DESCRIBE(LevelSelect, uw::Component) {
    d.field("Load_Screen", &LevelSelect::Load_Screen)
        .field("Locked", &LevelSelect::Locked)
        .field("LevelButtons", &LevelSelect::LevelButtons)
        .property<bool>("async", [](LevelSelect& l) { return l.loading() != nullptr; })
        .field("FillBar", &LevelSelect::FillBar)
        .field("CurrentLevel", &LevelSelect::CurrentLevel)
        .field("playbtn", &LevelSelect::playbtn)
        .op("PlayLevel", &LevelSelect::PlayLevel)
        .op("waitforAd", &LevelSelect::waitforAd)
        .op("BackBtn", &LevelSelect::BackBtn)
        .op("GameQuit", &LevelSelect::GameQuit)
        .op("LevelStatus", &LevelSelect::LevelStatus)
        .seq("LevelStart", &LevelSelect::LevelStart);
}

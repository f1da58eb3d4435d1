#include "story/ManageCutsene.h"

#include "mission/LevelManager.h"
#include "platform/core/Engine.h"

namespace {
// Each wait matches the length of the scene it follows: the fight runs
// 10.05 s and so switches itself off just after the chase has begun.
constexpr double kFightTime = 10;
constexpr double kPoliceTime = 6;
constexpr double kArrestTime = 5;
constexpr double kRemoveDelay = 2;  // game seconds from the end to the director's removal
}  // namespace

UW_DESCRIBE(ManageCutsene, uw::Component) {
    using M = ManageCutsene;
    d.field("FightScene", &M::FightScene)
        .field("PoliceScene", &M::PoliceScene)
        .field("ArrestScene", &M::ArrestScene)
        .field("LastScene", &M::LastScene)
        .field("fadeout", &M::fadeout)
        .field("canvases", &M::canvases)
        .field("ToEnable", &M::ToEnable)
        .field("PlayerCam", &M::PlayerCam)
        .seq("ShowCutscene", &M::ShowCutscene)
        .op("DisableCutScene", &M::DisableCutScene)
        .op("PlayCutscene", &M::PlayCutscene);
}

void ManageCutsene::on_create() { game_object().set_active(false); }

void ManageCutsene::PlayCutscene() {
    if (played_) return;
    played_ = true;
    // A director never shown before is created by the first switch and
    // hides itself at once; the second one is the one that stays.
    game_object().set_active(true);
    if (!game_object().active_self()) game_object().set_active(true);
    start_sequence("ShowCutscene");
}

uw::Sequence ManageCutsene::ShowCutscene() {
    set_far_clip(kHiddenFarClip);
    for (const uw::Ref<uw::GameObject>& o : ToEnable)
        if (o) o->set_active(false);
    for (const uw::Ref<uw::ControlGroup>& g : canvases)
        if (g) g->set_alpha(0);
    switch_on(FightScene, "FightScene");
    uncover();
    co_await uw::wait_seconds(kFightTime);

    uncover();
    switch_on(PoliceScene, "PoliceScene");
    co_await uw::wait_seconds(kPoliceTime);

    uncover();
    switch_on(ArrestScene, "ArrestScene");
    co_await uw::wait_seconds(kArrestTime);

    uncover();
    switch_on(LastScene, "LastScene");
}

// The closing story has been read: the game is the player's again. The
// panels in `canvases` stay as they are; the dialog panel restores its own.
void ManageCutsene::DisableCutScene() {
    set_far_clip(kGameplayFarClip);
    show_mission_instructions();
    for (const uw::Ref<uw::GameObject>& o : ToEnable)
        if (o) o->set_active(true);
    uw::engine().destroy(game_object(), kRemoveDelay);
}

void ManageCutsene::show_mission_instructions() {
    const LevelManager* manager = LevelManager::Instance.get();
    if (!manager) {
        uw::log_error(uw::Engine::describe(this) + ": no mission manager to show the instructions of");
        return;
    }
    const int32_t current = manager->Current;
    if (current >= 1 && static_cast<size_t>(current) <= manager->Levels.size()) {
        if (const auto& whole = manager->Levels[static_cast<size_t>(current - 1)].WholeInstruction)
            whole->set_active(true);
    } else {
        uw::log_error(uw::Engine::describe(this) + ": mission " + std::to_string(current) +
                      " is not in the mission manager's Levels");
    }
    if (manager->HelpingIns) manager->HelpingIns->set_active(true);
}

// A scene missing from the data is skipped, and the chain goes on to the
// next: the player must never be left in a cutscene that cannot end.
void ManageCutsene::switch_on(const uw::Ref<uw::GameObject>& scene, const char* field) {
    if (scene)
        scene->set_active(true);
    else
        uw::log_error(uw::Engine::describe(this) + ": no " + field + " to show");
}

void ManageCutsene::uncover() {
    if (fadeout) fadeout->set_active(false);
}

void ManageCutsene::set_far_clip(float metres) {
    if (PlayerCam)
        PlayerCam->far_clip = metres;
    else
        uw::log_error(uw::Engine::describe(this) + ": no PlayerCam");
}

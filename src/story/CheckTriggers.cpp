#include "story/CheckTriggers.h"

#include "mission/LevelManager.h"
#include "mission/MissionRules.h"
#include "platform/core/Engine.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/view/ParticleSystem.h"
#include "profile/GameManager.h"
#include "story/myDialogSystem.h"
#include "vehicles/VehicleExit.h"

namespace {

constexpr int32_t kBossStory = 1;
constexpr int32_t kGangstersStory = 2;
constexpr double kGangstersCutsceneTime = 3;  // game seconds
constexpr double kATMCutsceneTime = 2;        // game seconds

}  // namespace

UW_DESCRIBE(CheckTriggers, uw::Component) {
    using C = CheckTriggers;
    d.field("DrugsBagPlayer", &C::DrugsBagPlayer)
        .field("DrugsBag", &C::DrugsBag)
        .field("Dilaogsystem", &C::Dilaogsystem)
        .field("dropPos", &C::dropPos)
        .field("ATMCutScene", &C::ATMCutScene)
        .field("GangstersCutscene", &C::GangstersCutscene)
        .field("Gangsters", &C::Gangsters)
        .field("CarParkingPoint", &C::CarParkingPoint)
        .op("ActiveObject", &C::ActiveObject)
        .op("EndCutscene", &C::EndCutscene)
        .op("CutsceneEnded", &C::CutsceneEnded);
}

// Paired with on_disable(), so the zone listens only while it is enabled.
void CheckTriggers::on_enable() { myDialogSystem::DialogEnded.subscribe(*this, "ActiveObject"); }
void CheckTriggers::on_disable() { myDialogSystem::DialogEnded.unsubscribe(*this, "ActiveObject"); }

void CheckTriggers::on_trigger_enter(uw::Collider& other) {
    if (!other.compare_tag("Player")) return;
    // The tags are tested in turn and at most one branch runs; a zone with another tag does
    // nothing.
    if (compare_tag("Boss")) {
        open_story(kBossStory);
    } else if (compare_tag("drop")) {
        complete_mission();
    } else if (compare_tag("atm")) {
        if (ATMCutScene) ATMCutScene->set_active(true);
        // The player is out of the picture while the cutscene plays.
        other.game_object().set_active(false);
        stop_effects();
        // Scheduled on the zone, which stays on, and not on the player, whose object has just been
        // switched off.
        invoke("CutsceneEnded", kATMCutsceneTime);
    } else if (compare_tag("gangsters")) {
        open_story(kGangstersStory);
    } else if (compare_tag("carParked")) {
        complete_mission();
    } else if (compare_tag("Vehicle")) {
        show_car_door();
        CarParkingPoint->set_active(true);
    }
}

void CheckTriggers::open_story(int32_t story) {
    // Switched on before the story is chosen, because a panel that is off can schedule nothing.
    Dilaogsystem->set_active(true);
    auto* panel = Dilaogsystem->get_component<myDialogSystem>();
    if (!panel) {
        uw::log_error(uw::Engine::describe(this) + ": no myDialogSystem on \"" + Dilaogsystem->path() + "\"");
    } else {
        panel->StoryToShow(story);
    }
    // Reached even when the panel was missing, so the zone's map marker is hidden either way.
    hide_map_item();
}

void CheckTriggers::complete_mission() {
    // Cleared first, so that the level check runs with no objectives left.
    GameManager::Instance().Objectives = 0;
    LevelManager::Instance->LevelCheck();
}

void CheckTriggers::hide_map_item() {
    if (auto* item = game_object().get_component_in_children<uw::MapItem>(true)) item->hide();
}

// The zone's glow may be made of several effects; they all go out, and
// the particles already out finish.
void CheckTriggers::stop_effects() {
    for (uw::ParticleSystem* p : game_object().get_components_in_children<uw::ParticleSystem>(true))
        p->stop();
}

// The zone is a car; its enter button is the `cardoor` of its enter and
// exit component, when it has one.
void CheckTriggers::show_car_door() {
    auto* exit = game_object().get_component<VehicleExit>();
    if (exit && exit->cardoor) exit->cardoor->set_active(true);
}

void CheckTriggers::ActiveObject() {
    if (DrugsBag) {
        DrugsBag->set_active(false);
        if (DrugsBagPlayer) DrugsBagPlayer->set_active(true);
        game_object().set_active(false);
    }
    if (dropPos) {
        dropPos->set_active(true);
        game_object().set_active(false);
    }
    if (GangstersCutscene && mission_rules::of(GameManager::Instance().CurrentLevel).gangsters_cutscene) {
        GangstersCutscene->set_active(true);
        invoke("EndCutscene", kGangstersCutsceneTime);
    }
}

void CheckTriggers::EndCutscene() {
    if (GangstersCutscene) GangstersCutscene->set_active(false);
    if (Gangsters) Gangsters->set_active(true);
    // The parent is switched off rather than the zone alone, which takes the zone and its siblings
    // out together.
    if (uw::GameObject* parent = game_object().parent())
        parent->set_active(false);
    else
        uw::log_error(uw::Engine::describe(this) + ": the zone has no parent to switch off");
}

void CheckTriggers::CutsceneEnded() { complete_mission(); }

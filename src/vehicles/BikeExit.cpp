#include "vehicles/BikeExit.h"

#include "mission/MissionRules.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/packages/motorbike/MotorbikeCamera.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/physics/Collider.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "vehicles/Handover.h"

UW_DESCRIBE(BikeExit, uw::Component) {
    using B = BikeExit;
    // The player and the three guard values are registered with getters only, since this component
    // keeps them private.
    d.field("Crosshire", &B::Crosshire)
        .field("BikeRider", &B::BikeRider)
        .field("BikeCamera", &B::BikeCamera)
        .property<uw::Ref<uw::GameObject>>("player", [](B& b) { return b.handed_player(); })
        .field("cardoor", &B::cardoor)
        .field("bikeenter", &B::bikeenter)
        .property<bool>("opened", [](B& b) { return b.guards().opened; })
        .property<float>("waitTime", [](B& b) { return b.guards().waitTime; })
        .property<bool>("temp", [](B& b) { return b.guards().temp; })
        .field("PlayerCamera", &B::PlayerCamera)
        .field("VehcileControls", &B::VehcileControls)
        .field("HumanControls", &B::HumanControls)
        .field("Vehicle", &B::Vehicle)
        .field("characters", &B::characters)
        .field("BikeCharacters", &B::BikeCharacters)
        .field("TrafficSpawn", &B::TrafficSpawn)
        .field("map", &B::map)
        .field("Carsound", &B::Carsound)
        .field("walksound", &B::walksound)
        .field("SpriteObject", &B::SpriteObject)
        .op("GetIn", &B::GetIn)
        .op("GetOut", &B::GetOut)
        .seq("Act", &B::Act)
        .seq("In", &B::In)
        .seq("Out", &B::Out);
}

namespace {

constexpr float kUncoverOn = 0.3f;   // seconds, once the rider sits on the bike
constexpr float kUncoverOff = 5.0f;  // seconds, once the player stands beside it
constexpr double kSettle = 0.3;      // seconds behind the cover before the switch
constexpr double kStepOff = 0.5;     // seconds between standing up and the panels returning

// The index of the player in play in a per-vehicle list, or -1.
int32_t vehicle_index(size_t count) {
    // Vehicle numbers start at 1 and lists at 0: number 1 gives index 0. Number 0 gives -1, and
    // number 4 with three entries gives 3; both come back as -1.
    const int32_t index = Preferences::Instance().CurrentPlayer() - 1;
    return index >= 0 && static_cast<size_t>(index) < count ? index : -1;
}

void enable_listener(uw::GameObject& camera, bool on) {
    if (auto* listener = camera.get_component<uw::AudioListener>()) listener->set_enabled(on);
}

}  // namespace

uw::MotorbikeController& BikeExit::controller() const {
    // Searches upward from the rider figure, so BikeRider must be set before any call. A missing
    // controller throws, which lets callers use the reference unchecked.
    uw::MotorbikeController* bike = BikeRider->get_component_in_parent<uw::MotorbikeController>();
    if (!bike) uw::throw_missing_reference("MotorbikeController");
    return *bike;
}

uw::GameObject* BikeExit::player_in_play() const {
    const int32_t index = vehicle_index(characters.size());
    // An empty entry counts as no player, just like a number outside the list. Callers must be
    // ready for null.
    if (index >= 0 && characters[index]) return characters[index].get();
    uw::log_error(uw::Engine::describe(this) + ": no player in characters for vehicle " +
                  std::to_string(Preferences::Instance().CurrentPlayer()));
    return nullptr;
}

void BikeExit::on_create() {
    const int32_t index = vehicle_index(BikeCharacters.size());
    if (index < 0) {
        uw::log_error(uw::Engine::describe(this) + ": no rider in BikeCharacters for vehicle " +
                      std::to_string(Preferences::Instance().CurrentPlayer()));
        // Leaves BikeRider as the scene data set it.
        return;
    }
    // Picked once, at creation, whereas player_in_play reads the vehicle number again at each
    // call.
    BikeRider = BikeCharacters[index];
}

void BikeExit::on_start() {
    // The bike camera's listener stays off until In turns it on, and Out turns it off again.
    enable_listener(*BikeCamera, false);
    VehcileControls->set_active(false);
}

uw::Sequence BikeExit::Act(uw::Ref<uw::GameObject> handed) {
    return guard.act(player, handed, [this] { GetIn(); });
}

void BikeExit::GetIn() {
    handover::behind_fade(*this, "In", kUncoverOn);
    walksound->set_active(false);
    Carsound->set_active(true);
}

void BikeExit::GetOut() {
    handover::behind_fade(*this, "Out", kUncoverOff);
    walksound->set_active(true);
    Carsound->set_active(false);
}

void BikeExit::on_frame() {
    // Checked every frame, so while the status is set, a sound that GetIn or GetOut has just
    // switched on goes off again at the next frame.
    if (GameManager::Instance().GameStatus) {
        Carsound->set_active(false);
        walksound->set_active(false);
    }
    guard.exit_check("BExit", [this] { GetOut(); });
}

uw::Sequence BikeExit::In() {
    co_await uw::wait_seconds(kSettle);
    GameManager& game = GameManager::Instance();
    if (SpriteObject) SpriteObject->set_active(false);
    BikeRider->set_active(true);
    controller().set_enabled(true);
    BikeCamera->set_active(true);  // it picks what to follow as it comes on
    handover::carry_traffic(*TrafficSpawn, *BikeCamera);
    VehcileControls->set_active(true);
    handover::show_on_foot_controls(*HumanControls, false);
    PlayerCamera->set_active(false);
    game.bike = true;
    map->set_target(Vehicle);
    handover::show_map_item(game_object(), false);
    seated_ = player;
    seated_from_ = player->parent();
    player->set_parent(&game_object());
    player->set_active(false);
    HumanControls->set_active(false);
    enable_listener(*BikeCamera, true);
    if (mission_rules::of(game.CurrentLevel).camera_follows_the_ridden_bike)
        if (auto* camera = BikeCamera->get_component<uw::MotorbikeCamera>())
            camera->first_target = game_object();
}

uw::Sequence BikeExit::Out() {
    co_await uw::wait_seconds(kSettle);
    GameManager& game = GameManager::Instance();
    PlayerCamera->set_active(true);
    handover::carry_traffic(*TrafficSpawn, *PlayerCamera);
    controller().set_enabled(false);
    game_object().set_tag("Vehicle");
    VehcileControls->set_active(false);
    handover::show_on_foot_controls(*HumanControls, true);
    game.bike = false;
    // Without a player in the list, only the map target and the tag are skipped; the rest of the
    // step-off still runs and the controls come back.
    if (uw::GameObject* on_foot = player_in_play()) {
        map->set_target(on_foot);
        on_foot->set_tag("Player");
    }
    handover::show_map_item(game_object(), true);
    // The player rode along on the bike and steps off where it got on,
    // back under the object it belonged to.
    player->set_parent(seated_ == player ? seated_from_.get() : nullptr);
    player->set_active(true);
    if (SpriteObject) SpriteObject->set_active(true);

    // The on-foot panel returns 0.8 s after this sequence begins: 0.3 s of settling plus 0.5 s
    // here. Until then the bike camera and the rider figure stay on.
    co_await uw::wait_seconds(kStepOff);
    HumanControls->set_active(true);
    BikeCamera->set_active(false);
    enable_listener(*BikeCamera, false);
    BikeRider->set_active(false);
    cardoor->set_active(false);
    bikeenter->set_active(false);
    Crosshire->set_enabled(true);
}

void BikeExit::on_collision_enter(const uw::Collision& contact) { handover::run_over(contact); }

void BikeExit::on_trigger_enter(uw::Collider& other) {
    // The tag is tested first, so arrivals_ is asked only about finish points and other triggers
    // leave no arrival behind.
    uw::GameObject& zone = other.game_object();
    // The bike's body and its trigger both meet the zone: one arrival.
    if (zone.compare_tag("FinishPoint") && arrivals_.arrive(zone)) handover::reach_finish(game_object());
}

// Passes on every exit without a tag check, so arrivals_ also hears of objects it was never told
// had arrived.
void BikeExit::on_trigger_exit(uw::Collider& other) { arrivals_.leave(other.game_object()); }

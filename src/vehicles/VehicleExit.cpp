/*
 * Runs one car's change from walking to driving and back. "Act" goes through `guard` to GetIn, and
 * the exit button, polled in on_frame, goes through it to GetOut; these swap the sounds at once
 * and leave the rest to the sequences In and Out, run behind the screen fade. In records in
 * `seated_` and `seated_from_` who got in and from which parent, and Out uses both to put the
 * player back, so In has to have done its switch before Out runs. GameManager's `car` flag tells
 * the rest of the game that a car is being driven.
 */
#include "vehicles/VehicleExit.h"

#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/packages/car/CarCamera.h"
#include "platform/packages/car/CarCameraConfig.h"
#include "platform/packages/car/CarCameraManager.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/car/CarDashboard.h"
#include "platform/physics/Collider.h"
#include "platform/view/Camera.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "vehicles/Handover.h"

// Sequences are started by name: "In" and "Out" through behind_fade, "DisableDashboard" through
// start_sequence, and "Act" by VehicleEnter's message. Renaming one here means changing those
// strings too. The private state is exposed through getters alone.
UW_DESCRIBE(VehicleExit, uw::Component) {
    using V = VehicleExit;
    d.field("Crosshire", &V::Crosshire)
        .field("carCamera", &V::carCamera)
        .property<uw::Ref<uw::GameObject>>("player", [](V& v) { return v.handed_player(); })
        .property<uw::Ref<uw::GameObject>>("dashboard", [](V& v) { return v.found_dashboard(); })
        .field("cardoor", &V::cardoor)
        .field("bikeenter", &V::bikeenter)
        .property<bool>("opened", [](V& v) { return v.guards().opened; })
        .property<float>("waitTime", [](V& v) { return v.guards().waitTime; })
        .property<bool>("temp", [](V& v) { return v.guards().temp; })
        .field("PlayerCamera", &V::PlayerCamera)
        .field("MainCamera", &V::MainCamera)
        .field("VehcileControls", &V::VehcileControls)
        .field("HumanControls", &V::HumanControls)
        .field("Controls", &V::Controls)
        .field("Vehicle", &V::Vehicle)
        .field("characters", &V::characters)
        .field("TrafficSpawn", &V::TrafficSpawn)
        .field("map", &V::map)
        .field("SpriteObject", &V::SpriteObject)
        .field("Objective", &V::Objective)
        .field("Carsound", &V::Carsound)
        .field("walksound", &V::walksound)
        .op("GetIn", &V::GetIn)
        .op("GetOut", &V::GetOut)
        .seq("Act", &V::Act)
        .seq("DisableDashboard", &V::DisableDashboard)
        .seq("In", &V::In)
        .seq("Out", &V::Out);
}

namespace {

constexpr float kUncoverIn = 0.3f;   // seconds, once the driver sits in the car
constexpr float kUncoverOut = 1.0f;  // seconds, once the player stands beside it
// In and Out both begin with this wait, with or without a fade on the screen.
constexpr double kSettle = 0.3;      // seconds behind the cover before the switch
constexpr double kStepOut = 0.5;     // seconds between standing up and the panels returning

// A missing component is skipped, which lets parts such as the camera's listener be optional.
template <class T>
void enable_on(uw::GameObject& o, bool on) {
    if (T* c = o.get_component<T>()) c->set_enabled(on);
}

}  // namespace

// For callers that cannot go on without the controller: a missing one throws here, while enable_on
// would pass over it silently.
uw::CarController& VehicleExit::controller() const {
    uw::CarController* car = game_object().get_component<uw::CarController>();
    if (!car) uw::throw_missing_reference("CarController");
    return *car;
}

uw::GameObject* VehicleExit::player_in_play() const {
    // Player numbers start at 1 and the list at 0, so player 1 is characters[0]. Number 0 gives
    // index -1, which is logged and returns null; the log adds the 1 back to show the original
    // number.
    const int32_t index = Preferences::Instance().CurrentPlayer() - 1;
    if (index >= 0 && static_cast<size_t>(index) < characters.size() && characters[index])
        return characters[index].get();
    uw::log_error(uw::Engine::describe(this) + ": no player in characters for vehicle " +
                  std::to_string(index + 1));
    return nullptr;
}

void VehicleExit::on_start() {
    uw::GameObject& camera = *carCamera;
    enable_on<uw::Camera>(camera, false);
    enable_on<uw::AudioListener>(camera, false);
    // On foot, the car stands where it is with its engine off.
    uw::CarController& car = controller();
    car.run_engine_at_start = false;
    car.set_player_control(false);
    car.set_engine_running(false);
    // The chase component stays enabled on foot while the camera and listener beside it are off,
    // so In only has to give it a car to follow.
    enable_on<uw::CarCamera>(camera, true);
    if (uw::CarDashboard* found = uw::CarDashboard::find(game_object().scene()))
        dashboard = found->game_object();
    enable_on<uw::CarCameraConfig>(game_object(), false);
    if (dashboard) start_sequence("DisableDashboard");
    MainCamera->set_active(false);
    VehcileControls->set_active(false);
}

uw::Sequence VehicleExit::DisableDashboard() {
    co_await uw::next_physics_step();
    // The reference is read again after the wait, since the panel may have been destroyed in the
    // meantime.
    if (uw::GameObject* panel = dashboard.get()) panel->set_active(false);
}

uw::Sequence VehicleExit::Act(uw::Ref<uw::GameObject> handed) {
    // Not a coroutine itself: it hands back the guard's sequence. `player` is overwritten even
    // when the car is already taken, which is why In keeps its own record in `seated_`.
    return guard.act(player, handed, [this] { GetIn(); });
}

void VehicleExit::GetIn() {
    // behind_fade returns without waiting for In, so the sounds below change right away while the
    // cameras and controls change later.
    handover::behind_fade(*this, "In", kUncoverIn);
    walksound->set_active(false);
    Carsound->set_active(true);
}

void VehicleExit::GetOut() {
    uw::debug_log("get out");
    handover::behind_fade(*this, "Out", kUncoverOut);
    walksound->set_active(true);
    Carsound->set_active(false);
}

void VehicleExit::on_frame() {
    // Once the mission is decided, the car and the street fall silent.
    if (GameManager::Instance().GameStatus) {
        Carsound->set_active(false);
        walksound->set_active(false);
    }
    // Polled after the silencing above, so if the player gets out once the mission is decided, the
    // walking sound that GetOut turns on is switched off in the next frame.
    guard.exit_check("Exit", [this] { GetOut(); });
}

uw::Sequence VehicleExit::In() {
    // With a fade, the switch below comes about 0.5 s after GetIn: 0.2 s to cover plus this 0.3 s.
    // The exit button is held back for waitTime, 1 s by default, so Out cannot overtake it. A
    // shorter waitTime or longer waits would eat into that margin.
    co_await uw::wait_seconds(kSettle);
    GameManager& game = GameManager::Instance();
    uw::GameObject& camera = *carCamera;
    MainCamera->set_active(true);
    handover::carry_traffic(*TrafficSpawn, *MainCamera);
    VehcileControls->set_active(true);
    handover::show_on_foot_controls(*HumanControls, false);
    if (Objective && SpriteObject) SpriteObject->set_active(false);
    PlayerCamera->set_active(false);
    // reach_finish reads this flag: in missions 2 and 3 it skips the mission check while the flag
    // is set.
    game.car = true;
    if (auto* chase = camera.get_component<uw::CarCamera>()) chase->car = game_object();
    if (auto* views = camera.get_component<uw::CarCameraManager>()) {
        // Past the last view: changing view starts the driver at the first.
        views->current_view = 10;
        views->change_view();
    }
    map->set_target(Vehicle);
    handover::show_map_item(game_object(), false);
    seated_ = player;
    // The parent must be read before set_parent below, or the car itself would be recorded as the
    // place to return to.
    seated_from_ = player->parent();
    // As a child of the car the inactive player moves along with it, so it needs no repositioning
    // when it gets out.
    player->set_parent(&game_object());
    player->set_active(false);
    Controls->set_active(false);
    enable_on<uw::Camera>(camera, true);
    enable_on<uw::CarCameraConfig>(game_object(), true);
    controller().set_player_control(true);
    if (dashboard) dashboard->set_active(true);
    enable_on<uw::AudioListener>(camera, true);
    uw::engine().send_message(game_object(), "StartEngine", true);
}

uw::Sequence VehicleExit::Out() {
    uw::debug_log("out co routine");
    co_await uw::wait_seconds(kSettle);
    GameManager& game = GameManager::Instance();
    PlayerCamera->set_active(true);
    handover::carry_traffic(*TrafficSpawn, *PlayerCamera);
    // Undoes the "Player" tag given on boarding. Without it VehicleEnter would not recognise the
    // car as a vehicle, and it could not be entered again.
    game_object().set_tag("Vehicle");
    VehcileControls->set_active(false);
    handover::show_on_foot_controls(*HumanControls, true);
    if (Objective && SpriteObject) SpriteObject->set_active(true);
    game.car = false;
    // With no valid player in the list, the minimap target and the "Player" tag stay as they are,
    // and the rest of getting out still runs.
    if (uw::GameObject* on_foot = player_in_play()) {
        map->set_target(on_foot);
        on_foot->set_tag("Player");
    }
    handover::show_map_item(game_object(), true);
    // The player rode along inside the car and steps out where it got in,
    // back under the object it belonged to.
    player->set_parent(seated_ == player ? seated_from_.get() : nullptr);
    player->set_active(true);

    co_await uw::wait_seconds(kStepOut);
    Controls->set_active(true);
    uw::GameObject& camera = *carCamera;
    enable_on<uw::Camera>(camera, false);
    enable_on<uw::CarCameraConfig>(game_object(), false);
    enable_on<uw::AudioListener>(camera, false);
    uw::CarController& car = controller();
    car.set_player_control(false);
    car.set_engine_running(false);
    if (uw::GameObject* panel = dashboard.get()) panel->set_active(false);
    cardoor->set_active(false);
    bikeenter->set_active(false);
    // VehicleEnter turned this off when the player boarded.
    Crosshire->set_enabled(true);
}

// Applies to every contact, whether or not the player is in the car.
void VehicleExit::on_collision_enter(const uw::Collision& contact) { handover::run_over(contact); }

void VehicleExit::on_trigger_enter(uw::Collider& other) {
    uw::GameObject& zone = other.game_object();
    // The car's body and its trigger both meet the zone: one arrival.
    if (zone.compare_tag("FinishPoint") && arrivals_.arrive(zone)) handover::reach_finish(game_object());
}

// Called for all zones, though only finish points are counted in; for the others leave finds no
// entry and changes nothing.
void VehicleExit::on_trigger_exit(uw::Collider& other) { arrivals_.leave(other.game_object()); }

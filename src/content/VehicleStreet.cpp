#include "content/VehicleStreet.h"

#include <string>

#include "content/City.h"
#include "content/SceneKit.h"
#include "content/kit/Stage.h"
#include "content/kit/Vehicles.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Scene.h"
#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/FollowCamera.h"
#include "platform/packages/onfoot/LayerManager.h"
#include "platform/packages/traffic/TrafficSpawner.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Canvas.h"
#include "platform/view/Camera.h"

namespace {

using uw::GameObject;
using uw::Scene;

// The player at the car's door, with its camera and the (empty) traffic
// riding it, on the stage.
void player(Scene& s, kit::Stage& stage) {
    GameObject& players = kit::object(s, nullptr, "Players");
    GameObject& setup = kit::object(s, &players, "Player1");
    GameObject& character = kit::object(s, &setup, "Character", {2.2f, 0, 10}, "Player");
    character.set_layer(uw::LayerManager::kPlayerLayer);
    character.add_component<uw::CharacterController>();
    character.add_component<uw::Character>().crosshair =
        stage.crosshair->game_object().get_component<uw::UiRect>();
    character.add_component<uw::MapItem>().icon = "player";
    GameObject& camera = kit::object(s, &setup, "Camera", {2.2f, 2.5f, 5.5f}, uw::Camera::kMainCameraTag);
    camera.add_component<uw::Camera>();
    camera.add_component<uw::AudioListener>();
    camera.add_component<uw::FollowCamera>().target = character;
    GameObject& traffic = kit::object(s, &camera, "Traffic");
    traffic.add_component<uw::TrafficSpawner>().count = 0;
    stage.map->target = character;
    stage.characters = {&character};
    stage.player_camera = &camera;
    stage.traffic_spawner = &traffic;
}

void build_vehicle_street(Scene& s) {
    kit::object(s, nullptr, "Ground", {0, -0.5f, 0}).add_component<uw::BoxCollider>().size = {400, 1, 400};

    kit::Stage stage;
    GameObject& canvas = kit::object(s, nullptr, "Canvas");
    canvas.add_component<uw::Canvas>();
    stage.crosshair = &kit::image(s, &canvas, "Crosshair", "crosshair");
    stage.coins = &kit::text(s, &canvas, "Coins", "$ 0");
    stage.hud = kit::vehicle_hud(s, canvas);
    // The street has no shop and no story: the player's zones have
    // nothing to open.
    stage.hud.shop_button = &kit::button(s, &canvas, "ShopButton", false).game_object();
    stage.message_panel = &kit::panel(s, &canvas, "Message", false);
    stage.map = &kit::panel(s, &canvas, "Minimap").add_component<uw::Minimap>();
    build_city_interface(s, canvas, canvas);
    stage.sounds = kit::mission_sounds(s, kit::object(s, nullptr, "Sounds"));
    player(s, stage);
    kit::wire_players(stage);

    kit::car(s, nullptr, stage, {.where = {{0, 0, 10}, 0}});
    stage.bike_camera = &kit::motorbike_camera(s, nullptr);
    kit::motorbike(s, nullptr, stage, {.where = {{10, 0, 10}, 0}});
}

}  // namespace

// Adds the scene under its number and name, passing the builder as a function.
void register_vehicle_street(uw::SceneRegistry& scenes) {
    scenes.add(kVehicleStreetScene, "VehicleStreet", build_vehicle_street);
}

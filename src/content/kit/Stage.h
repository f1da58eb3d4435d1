#pragma once
// What every piece of a mission is wired to: the player set-ups, the
// on-foot camera and the traffic riding it, the minimap, the HUD's
// crosshair, coin display and vehicle controls, the sounds, the story
// panels. The mission scene builds these once (the city, the set-ups and
// the HUD), puts them in a Stage, and hands the Stage to every builder of
// the kit: gunmen, civilians, vehicles, zones, stories.
//
// The cars find the scene's car dashboard (CarDashboard) and the screen
// fade (ScreenFade) by themselves: the scene needs one of each on its HUD.
//
// A builder that needs a piece the Stage lacks says so in the log when the
// scene is built; what it wires is left none, and the game logs the
// missing reference again where it would have used it.

#include <string>
#include <vector>

#include "platform/math/Math.h"

class VehicleEnter;

namespace uw {
class ControlGroup;
class GameObject;
class Image;
class Minimap;
class Scene;
class Text;
}  // namespace uw

namespace kit {

// The HUD's controls of the vehicles. Each button is an on-screen touch
// button feeding the virtual button the game reads, so a finger, the
// terminal's vehicle key and a scenario's `press` all reach it.
struct VehicleHud {
    uw::GameObject* car_door = nullptr;       // "CarDoor": "Enter", near a car
    uw::GameObject* bike_enter = nullptr;     // "BikeEnter": "BEnter", near a motorbike
    uw::GameObject* car_controls = nullptr;   // "VehcileControls" with "Exit", while driving
    uw::GameObject* bike_controls = nullptr;  // "BikeControls" with "BExit", while riding
    uw::GameObject* human_controls =
        nullptr;                            // "HumanControls", with its control group, faded out at the wheel
    uw::GameObject* controls = nullptr;     // "Controls", off at the wheel
    uw::GameObject* shop_button = nullptr;  // "ShopButton", shown in the shop zone (see shop_button())
};

// The sounds the zones and the vehicles switch.
struct Sounds {
    uw::GameObject* engine = nullptr;      // "Engine": driving and riding
    uw::GameObject* steps = nullptr;       // "Steps": walking
    uw::GameObject* walk_music = nullptr;  // "WalkMusic": background on foot
    uw::GameObject* fire_music = nullptr;  // "FireMusic": background of a gunfight
};

struct Stage {
    // The on-foot character of each player set-up, vehicle 1 first: what
    // gunmen aim at, what vehicles hand back, what carries VehicleEnter.
    std::vector<uw::GameObject*> characters{};
    // The on-foot camera the vehicles switch off at the wheel and on again
    // on foot, and the traffic spawner riding it.
    uw::GameObject* player_camera = nullptr;
    uw::GameObject* traffic_spawner = nullptr;
    uw::Minimap* map = nullptr;
    uw::Image* crosshair = nullptr;  // hidden at the wheel
    uw::Text* coins = nullptr;       // the coin display, "$ N"
    VehicleHud hud;
    Sounds sounds;
    uw::GameObject* bike_camera = nullptr;  // the one camera of every motorbike (motorbike_camera())
    // The story panel the story zones open, and the message panel the
    // friend's zone and the pickups show (dialog_panel(), message_panel()).
    uw::GameObject* story_panel = nullptr;
    uw::GameObject* message_panel = nullptr;
    // The screen's top buttons, touch controls and minimap: a cutscene
    // makes them transparent, the end of a story opaque again. Each may be
    // none.
    uw::ControlGroup* header_group = nullptr;
    uw::ControlGroup* controls_group = nullptr;
    uw::ControlGroup* minimap_group = nullptr;
    // What the player plays with on the screen (the on-foot controls, the
    // aid buttons): a cutscene chain switches them off while it plays, and
    // the player's characters with them, so nothing pressed moves the game.
    std::vector<uw::GameObject*> play_controls{};
    // Filled by wire_players(): each character's VehicleEnter, in the same
    // order, which the friend's zone and the pickups also wire.
    std::vector<VehicleEnter*> enters{};
};

// The vehicle controls on `hud` (a panel of the canvas), laid out down its
// right-hand side. `stage.hud` takes them.
VehicleHud vehicle_hud(uw::Scene& s, uw::GameObject& hud);

// The four sounds under `parent`: the engine and the gunfight's music off,
// the steps and the walking music on.
Sounds mission_sounds(uw::Scene& s, uw::GameObject& parent);

// The shop button on `hud`, hidden until the player stands in the shop
// zone; it opens `shop_panel` (the coin shop, build_coin_shop()) on its
// first page. `stage.hud.shop_button` takes it.
uw::GameObject& shop_button(uw::Scene& s, uw::GameObject& hud, uw::GameObject& shop_panel);

// Puts VehicleEnter on every character of the stage, wired to the HUD's
// buttons, the crosshair, the sounds, the shop button, the message panel
// and the coin display. Call it once the stage has its pieces; the zones
// that wire VehicleEnter further (friend_zone(), points()) come after.
void wire_players(Stage& stage);

// Where a builder places things: world positions, a heading in degrees
// about up (0 faces north, +z; 90 faces east, +x).
struct Place {
    uw::Vec3 at{};
    float heading = 0;
};

// A named object placed in the world under `parent`.
uw::GameObject& placed(uw::Scene& s, uw::GameObject* parent, const std::string& name, Place where,
                       const std::string& tag = {}, bool active = true);

// Says in the log that `piece` could not be wired for want of `what`, and
// returns whether `have` is set.
bool require(const void* have, const std::string& piece, const std::string& what);

}  // namespace kit

#include "content/kit/Stage.h"

#include "content/MenuKit.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/input/VirtualButton.h"
#include "platform/ui/ControlGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "vehicles/VehicleEnter.h"

namespace kit {

namespace {

constexpr uw::Vec2 kButton{180, 64};
// A button centred here ends at 540 + 90 = 630, just inside the 640 that is half the width of the
// full-screen panels below.
constexpr float kRightColumn = 540;  // canvas units from the middle of the screen

// An on-screen button that feeds the virtual button of that name: a tap is
// a press and its release, which the game sees end exactly once.
uw::GameObject& touch_button(uw::Scene& s, uw::GameObject* parent, const std::string& name,
                             const std::string& caption, const std::string& virtual_button, uw::Vec2 at,
                             bool active = true) {
    uw::Button& b = captioned_button(s, parent, name, caption, active);
    uw::GameObject& o = b.game_object();
    o.add_component<uw::VirtualButton>().button = virtual_button;
    // The target is the button's own object, so the tap reaches the VirtualButton added just
    // above.
    b.bind(o, "VirtualButton", "Tap");
    place(o, at, kButton);
    return o;
}

// The name serves as both object name and clip name, so renaming a sound also changes the clip it
// asks for.
uw::GameObject& sound(uw::Scene& s, uw::GameObject& parent, const std::string& name, bool on) {
    uw::GameObject& o = object(s, &parent, name, {}, {}, on);
    auto& source = o.add_component<uw::AudioSource>();
    source.clip = name;
    source.loop = true;
    source.play_on_awake = true;
    return o;
}

}  // namespace

VehicleHud vehicle_hud(uw::Scene& s, uw::GameObject& hud) {
    VehicleHud v;
    // VehicleEnter shows one door at a time, but a traffic car's door can
    // come while a motorbike's shows: they stand apart.
    v.car_door = &touch_button(s, &hud, "CarDoor", "Get in", "Enter", {kRightColumn, 60});
    // Centres at 60 and -20 are 80 units apart; with buttons 64 high that leaves a gap of 16.
    v.bike_enter = &touch_button(s, &hud, "BikeEnter", "Ride", "BEnter", {kRightColumn, -20});
    // Off until a vehicle is taken; each vehicle switches its own.
    v.car_controls = &panel(s, &hud, "VehcileControls", false, kButton);
    // The motorbike's panel takes this same spot, and each panel holds a single button at its
    // centre.
    place(*v.car_controls, {kRightColumn, 140}, kButton);
    touch_button(s, v.car_controls, "Exit", "Get out", "Exit", {});
    v.bike_controls = &panel(s, &hud, "BikeControls", false, kButton);
    place(*v.bike_controls, {kRightColumn, 140}, kButton);
    touch_button(s, v.bike_controls, "BExit", "Get off", "BExit", {});
    v.human_controls = &panel(s, &hud, "HumanControls", true, {1280, 720});
    v.human_controls->add_component<uw::ControlGroup>();
    v.controls = &panel(s, &hud, "Controls", true, {1280, 720});
    // The shop button is still null at this point; shop_button() makes it, and the caller stores
    // it.
    return v;
}

Sounds mission_sounds(uw::Scene& s, uw::GameObject& parent) {
    Sounds out;
    out.engine = &sound(s, parent, "Engine", false);
    out.steps = &sound(s, parent, "Steps", true);
    out.walk_music = &sound(s, parent, "WalkMusic", true);
    out.fire_music = &sound(s, parent, "FireMusic", false);
    return out;
}

uw::GameObject& shop_button(uw::Scene& s, uw::GameObject& hud, uw::GameObject& shop_panel) {
    uw::Button& b = captioned_button(s, &hud, "ShopButton", "Shop", false);
    b.bind(shop_panel, "GameObject", "SetActive", uw::Value(true))
        .bind(shop_panel, "StoreManager", "DisplayItem", uw::Value(int32_t{0}));
    place(b.game_object(), {-550, 140}, {160, 64});
    return b.game_object();
}

void wire_players(Stage& stage) {
    const std::string piece = "the players' VehicleEnter";
    // The results of these checks are ignored on purpose: each gap gets its own log line, and the
    // wiring below goes ahead with null for that piece.
    require(stage.crosshair, piece, "a crosshair image");
    require(stage.hud.car_door, piece, "the car door button");
    require(stage.hud.bike_enter, piece, "the motorbike button");
    require(stage.hud.shop_button, piece, "the shop button");
    require(stage.sounds.walk_music, piece, "the walking music");
    require(stage.sounds.fire_music, piece, "the gunfight's music");
    require(stage.message_panel, piece, "the message panel");
    require(stage.coins, piece, "the coin display");
    if (stage.characters.empty()) require(nullptr, piece, "any player character");
    // Starting from empty keeps enters[k] matched to characters[k].
    stage.enters.clear();
    for (uw::GameObject* character : stage.characters) {
        auto& e = character->add_component<VehicleEnter>();
        e.Crosshire = stage.crosshair;
        e.CarDoor = stage.hud.car_door;
        e.BikeEnter = stage.hud.bike_enter;
        e.FireBackgroundSound = stage.sounds.fire_music;
        e.WalkBackgroundSound = stage.sounds.walk_music;
        e.btnShop = stage.hud.shop_button;
        e.myDialogSystem = stage.message_panel;
        e.TotalBucks = stage.coins;
        stage.enters.push_back(&e);
    }
}

uw::GameObject& placed(uw::Scene& s, uw::GameObject* parent, const std::string& name, Place where,
                       const std::string& tag, bool active) {
    uw::GameObject& o = object(s, parent, name, {}, tag, active);
    // Position and heading are set in world space after parenting, so the parent's own place does
    // not shift the object: at x = 12 under a parent at x = 10 it stands at 12, not 22.
    o.transform().set_position(where.at);
    o.transform().set_rotation(uw::Quat::from_euler(0, where.heading, 0));
    return o;
}

// Callers whose condition is not a pointer, such as an empty list, test it themselves and pass
// nullptr to force the message.
bool require(const void* have, const std::string& piece, const std::string& what) {
    if (!have) uw::log_error("scene kit: " + piece + " is built without " + what);
    return have != nullptr;
}

}  // namespace kit

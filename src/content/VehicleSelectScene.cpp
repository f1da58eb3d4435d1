#include "content/VehicleSelectScene.h"

#include <string>

#include "content/GameSettings.h"
#include "content/MenuKit.h"
#include "frontend/BusSelection.h"
#include "platform/ui/Canvas.h"

namespace {
struct VehicleSpec {
    const char* name;
    const char* speed;
    const char* gun_kind;  // what the panel calls the vehicle's gun; none: its name says it
};
constexpr VehicleSpec kSpecs[] = {
    {"Runner", "Top speed 160 km/h", nullptr},
    {"Bruiser", "Top speed 190 km/h", "rifle"},
    {"Phantom", "Top speed 230 km/h", "shotgun"},
};

// The gun the vehicle's set-up carries, by the name the HUD shows it by:
// "Gun: StG 44 rifle".
std::string gun_text(int32_t vehicle, const VehicleSpec& spec) {
    const settings::ShopItem* gun = settings::vehicle_gun(vehicle);
    const std::string name = gun ? gun->name : settings::kStartingPistol.item_type;
    return "Gun: " + name + (spec.gun_kind ? std::string(" ") + spec.gun_kind : std::string());
}
}  // namespace

void build_vehicle_select_scene(uw::Scene& scene) {
    auto& manager = kit::object(scene, nullptr, "BusSelection");
    auto& bus = manager.add_component<BusSelection>();
    bus.cameraOffset = {0, 2, -6};
    for (int32_t p : settings::kVehiclePrices) bus.prices.push_back(p);

    auto& canvas = kit::object(scene, nullptr, "Canvas");
    canvas.add_component<uw::Canvas>();
    kit::place(kit::text(scene, &canvas, "Title", "Choose your ride").game_object(), {0, 300}, {800, 80});
    kit::place(kit::text(scene, &canvas, "CoinsLabel", "Coins").game_object(), {380, 300}, {120, 60});
    auto& coins = kit::text(scene, &canvas, "Coins", "0");
    kit::place(coins.game_object(), {520, 300}, {200, 60});
    bus.totalEarning = coins;

    // The first panel shows until the player browses.
    auto& specs = kit::panel(scene, &canvas, "Specs", true, {700, 250});
    // Clear of the strip below it.
    kit::place(specs, {0, 25}, {700, 250});
    auto& strip = kit::panel(scene, &canvas, "Strip", true, {900, 140});
    kit::place(strip, {0, -180}, {900, 140});
    for (int32_t n = 1; n <= BusSelection::kVehicleCount; ++n) {
        const VehicleSpec& v = kSpecs[n - 1];
        const std::string name = "Vehicle" + std::to_string(n);
        auto& panel = kit::panel(scene, &specs, name, n == 1, {700, 250});
        // In a row above the lock a vehicle not owned shows under, so that
        // what it is and what it carries read before it is bought.
        kit::place(kit::text(scene, &panel, "Name", v.name).game_object(), {-240, 100}, {200, 40});
        kit::place(kit::text(scene, &panel, "Speed", v.speed).game_object(), {0, 100}, {220, 40});
        kit::place(kit::text(scene, &panel, "Gun", gun_text(n, v)).game_object(), {240, 100}, {220, 40});
        // The vehicle itself in the middle, under the lock when it is not owned.
        auto& picture = kit::image(scene, &panel, "Picture", "vehicle" + std::to_string(n));
        kit::place(picture.game_object(), {0, 0}, {340, 150});
        bus.specs.emplace_back(panel);

        auto& thumb = kit::wired_button(scene, &strip, name, v.name, manager, "BusSelection",
                                        "setVehiclenumber", uw::Value(n));
        thumb.game_object().add_component<uw::Image>().sprite = "vehicle" + std::to_string(n);
        kit::place(thumb.game_object(), {-300.0f + 300.0f * static_cast<float>(n - 1), 0}, {240, 120});
        // The name under the picture.
        if (auto* label = thumb.game_object().find_child("Label"))
            if (auto* r = label->get_component<uw::UiRect>()) {
                r->anchor_min = {0, 0};
                r->anchor_max = {1, 0};
                r->pivot = {0.5f, 0};
                r->size = {-16, 30};
                r->anchored_position = {0, 4};
            }
        auto& lock = kit::image(scene, &thumb.game_object(), "Lock", "lock");
        bus.locks.emplace_back(lock.game_object());
    }

    auto& lock_image = kit::image(scene, &canvas, "LockImage", "lock_big");
    kit::place(lock_image.game_object(), {0, 25}, {140, 140});
    bus.lockImage = lock_image.game_object();
    auto& tag = kit::panel(scene, &canvas, "PriceTag", true, {240, 60});
    kit::place(tag, {0, -80}, {240, 60});
    bus.price = kit::text(scene, &tag, "Price");

    const auto control = [&](const char* name, const char* caption, const char* op,
                             uw::Vec2 at) -> uw::Button& {
        auto& b = kit::wired_button(scene, &canvas, name, caption, manager, "BusSelection", op);
        kit::place(b.game_object(), at, {180, 70});
        return b;
    };
    bus.buyButton = control("Buy", "Buy", "BuyButton", {0, -290}).game_object();
    bus.PlayBtn = control("Play", "Play", "SelectVehicle", {0, -290}).game_object();
    // Inside the screen's edges, clear of the advert box at the right.
    control("Left", "<", "LeftFun", {-530, -20});
    control("Right", ">", "RightFun", {530, -20});
    control("Back", "Back", "BackButton", {-540, -300});
    control("Store", "Store", "Store", {540, -300});

    auto& loading = kit::panel(scene, &canvas, "Loading", false, {1280, 720});
    kit::place(kit::text(scene, &loading, "Message", "Loading...").game_object(), {0, 40}, {600, 60});
    auto& bar = kit::image(scene, &loading, "Bar", "loading_bar");
    kit::place(bar.game_object(), {0, -200}, {800, 24});
    bus.loading = loading;
    bus.FillBar = bar;
}

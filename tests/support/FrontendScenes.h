#pragma once
// Small scenes of the front end's panels, wired the way the game's scenes
// wire them but with nothing else around: each builder returns the panel's
// manager component. Item and vehicle prices are the fixture's own (below),
// so a test reads them here rather than in the game's settings.

#include <array>
#include <cstdint>

#include "frontend/BusSelection.h"
#include "frontend/LevelSelect.h"
#include "frontend/RateSystem.h"
#include "frontend/StoreManager.h"
#include "platform/core/Scene.h"

namespace uw::testing {

// The coin shop's items in StoreManager's order: their prices and the
// locked flags a purchase clears.
struct FixtureShopItem {
    const char* name;
    float price;
    const char* key;
};
inline constexpr std::array<FixtureShopItem, StoreManager::kItemCount> kFixtureShopItems = {{
    {"AutoMag II", 500, "Pistol1"},
    {"AutoMag III", 800, "Pistol2"},
    {"StG 44", 1200, "Pistol3"},
    {"Bren Light", 1500, "Pistol4"},
    {"Remington 870", 2000, "Pistol5"},
    {"Trevor", 2500, "Vest1"},
}};
inline constexpr std::array<int32_t, BusSelection::kVehicleCount> kFixtureVehiclePrices = {0, 600, 1500};

// "ShopPanel": one page per item, each an image with its "Button", the
// balance, the success and not-enough messages. With an objective, an
// ObjectiveOnScript on "ShopObjective" switches it on.
StoreManager& coin_shop(Scene& scene, GameObject* objective = nullptr);

// "BusSelection" and "Canvas" with the vehicles' spec panels, the strip's
// locks, the lock image, the price under its tag, the buy and play
// controls and the loading panel with its bar.
BusSelection& vehicle_selection(Scene& scene);

// "Canvas/RateUs", hidden as the menu has it: the five stars in "Stars",
// the question, the rating box with its hidden submit control and the
// thank-you box.
RateSystem& rating_panel(Scene& scene);

// "LevelSelect" and "Canvas/Carousel": a strip of `missions` buttons
// (tagged "lev", each with its Scale, its area and its lock as first
// child) under a
// fixed focus area, mission 1 in focus.
LevelSelect& mission_carousel(Scene& scene, int32_t missions);

}  // namespace uw::testing

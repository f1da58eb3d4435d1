#pragma once
// The settings of the game, in one place: its names, its links, the
// support address, the prices of the vehicles and of the shop's items, and
// the texts of the loading screen. The scenes are built from these, and the
// ad service is configured from them.

#include <array>
#include <cstdint>

namespace uw {
class Engine;
}

namespace settings {

inline constexpr const char* kApplicationName = "Underworld";
inline constexpr const char* kProductName = "Underworld";
inline constexpr const char* kSupportEmail = "support@underworld.example.com";

inline constexpr const char* kStorePage = "https://store.example.com/apps/underworld";
inline constexpr const char* kOtherGamesPage = "https://store.example.com/developer/underworld-studio";
inline constexpr const char* kPrivacyPolicy = "https://underworld.example.com/privacy";
inline constexpr const char* kPrivacyPolicyFallback = "https://underworld.example.com/privacy-policy.html";
inline constexpr const char* kTerms = "https://underworld.example.com/terms";

// Vehicle n costs kVehiclePrices[n - 1]; the first is always owned.
inline constexpr std::array<int32_t, 3> kVehiclePrices = {0, 600, 1500};

struct ShopItem {
    const char* name;  // the page's name, which the shop knows the item by
    float price;
    const char* key;  // the item's locked flag in the settings store
    const char* sprite;
};
// In the shop's fixed order. The five guns share their flags with the
// weapons the mission hands out, so a gun bought here is carried there.
inline constexpr std::array<ShopItem, 6> kShopItems = {{
    {"AutoMag II", 500, "Pistol1", "shop_automag2"},
    {"AutoMag III", 800, "Pistol2", "shop_automag3"},
    {"StG 44", 1200, "Pistol3", "shop_stg44"},
    {"Bren Light", 1500, "Pistol4", "shop_bren"},
    {"Remington 870", 2000, "Pistol5", "shop_remington"},
    {"Trevor", 2500, "Vest1", "shop_trevor"},
}};

inline constexpr const char* kDisclaimer =
    "This game is a work of fiction. Its people, places and crimes are made up; do not try any of it.";
inline constexpr std::array<const char*, 3> kInstructions = {
    "Walk up to a car or a motorbike and tap Enter to take it.",
    "Shoot first: head shots pay a bonus at the end of a mission.",
    "Finish fast and unhurt for the biggest rewards.",
};

}  // namespace settings

// Gives the ad service the game's names, store page and support address.
void apply_game_settings(uw::Engine& engine);

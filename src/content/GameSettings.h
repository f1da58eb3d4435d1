#pragma once
// The settings of the game, in one place: its names, its links, the
// support address, the prices of the vehicles, the shop's items with the
// guns they give, and the texts of the loading screen. The scenes are built
// from these, and the ad service is configured from them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// A gun the player carries: its item type in the character's inventory, its
// clip, its damage per hit, its shots a second and how far it carries (in
// metres, from the camera the player aims through). Its bullets are the item
// type followed by "Bullets", the name the store keeps them under from
// mission to mission.
struct Gun {
    const char* item_type = nullptr;
    int32_t clip = 0;
    float damage = 0;
    float rate = 4;
    float range = 100;
};

// Every player set-up carries it from the start; the shop does not sell it.
inline constexpr Gun kStartingPistol = {"Pistol", 12, 20, 4, 100};

struct ShopItem {
    const char* name;  // the page's name, which the shop knows the item by
    float price;
    const char* key;  // the item's locked flag in the settings store
    const char* sprite;
    // What buying it gives the player in every mission from then on; an
    // item that is no gun has no item type here.
    Gun gun;

    constexpr bool is_gun() const { return gun.item_type != nullptr; }
};
// In the shop's fixed order, which is also the order the mission hands the
// guns out in. The shop and every player set-up are built from this one
// table, so a gun bought here is the gun carried there. The locked flags and
// the item types are both names the saves already hold, which is why the
// AutoMag II's flag is "Pistol1" while its bullets are "Pistol2Bullets".
// Each costs more than the last and puts more damage out a second (the
// shotgun only up close).
inline constexpr std::array<ShopItem, 6> kShopItems = {{
    {"AutoMag II", 500, "Pistol1", "shop_automag2", {"Pistol2", 12, 25, 4, 100}},
    {"AutoMag III", 800, "Pistol2", "shop_automag3", {"Pistol3", 10, 30, 4, 100}},
    {"StG 44", 1200, "Pistol3", "shop_stg44", {"AssaultRifle", 30, 20, 7, 100}},
    {"Bren Light", 1500, "Pistol4", "shop_bren", {"MachineGun", 50, 15, 10, 100}},
    {"Remington 870", 2000, "Pistol5", "shop_remington", {"Shotgun", 6, 60, 3, 30}},
    {"Trevor", 2500, "Vest1", "shop_trevor", {}},
}};

// The gun each vehicle's player set-up carries from the start beside the
// pistol, bought or not, by the name of the shop item that sells it (none:
// the pistol alone); it is in hand when the mission starts, and vehicle
// selection shows it on the vehicle's panel. Vehicle n's is
// kVehicleGuns[n - 1].
inline constexpr std::array<const char*, 3> kVehicleGuns = {nullptr, "StG 44", "Remington 870"};

// The shop item of that name; none when the shop sells no such thing.
constexpr const ShopItem* shop_item(const char* name) {
    if (!name) return nullptr;
    for (const ShopItem& item : kShopItems)
        if (std::string_view(item.name) == name) return &item;
    return nullptr;
}

// The gun vehicle n's set-up carries beside the pistol; none for the
// pistol alone, or for a vehicle there is none of.
constexpr const ShopItem* vehicle_gun(int32_t vehicle) {
    if (vehicle < 1 || static_cast<size_t>(vehicle) > kVehicleGuns.size()) return nullptr;
    return shop_item(kVehicleGuns[static_cast<size_t>(vehicle - 1)]);
}

inline constexpr const char* kDisclaimer =
    "This game is a work of fiction. Its people, places and crimes are made up; do not try any of it.";
inline constexpr std::array<const char*, 3> kInstructions = {
    "Walk up to a car or a motorbike and tap its Get in or Ride button to take it.",
    "Shoot first: head shots pay a bonus at the end of a mission.",
    "Finish fast and unhurt for the biggest rewards.",
};

}  // namespace settings

// Gives the ad service the game's names, store page and support address.
void apply_game_settings(uw::Engine& engine);

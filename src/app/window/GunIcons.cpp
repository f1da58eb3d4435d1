#include "app/window/GunIcons.h"

#include <array>
#include <utility>

namespace window {

namespace {

// A compact handgun: slide, grip and trigger guard.
GunIcon pistol() {
    return {2.0f, {{0, 0.1f, 1, 0.38f}, {0.08f, 0.32f, 0.34f, 0.95f}, {0.34f, 0.38f, 0.48f, 0.6f}}};
}

// The bigger handgun: a long slide with a sight on it and a long magazine.
GunIcon long_pistol() {
    return {2.8f,
            {{0, 0.14f, 1, 0.4f},
             {0.6f, 0.02f, 0.72f, 0.14f},
             {0.06f, 0.34f, 0.28f, 1},
             {0.28f, 0.4f, 0.4f, 0.62f}}};
}

// A rifle: stock, receiver, barrel, a curved magazine hanging forward.
GunIcon rifle() {
    return {4.2f,
            {{0, 0.28f, 0.22f, 0.62f},
             {0.2f, 0.22f, 0.7f, 0.46f},
             {0.7f, 0.3f, 1, 0.38f},
             {0.3f, 0.46f, 0.36f, 0.78f},
             {0.44f, 0.46f, 0.52f, 0.96f}}};
}

// A light machine gun: the magazine stands on top, a bipod under the barrel.
GunIcon machine_gun() {
    return {4.5f,
            {{0, 0.38f, 0.2f, 0.66f},
             {0.18f, 0.36f, 0.62f, 0.56f},
             {0.62f, 0.42f, 1, 0.5f},
             {0.36f, 0, 0.46f, 0.36f},
             {0.26f, 0.56f, 0.31f, 0.82f},
             {0.8f, 0.5f, 0.82f, 0.98f},
             {0.88f, 0.5f, 0.9f, 0.98f}}};
}

// A pump shotgun: a long plain barrel with the pump under it.
GunIcon shotgun() {
    return {5.0f,
            {{0, 0.32f, 0.24f, 0.72f},
             {0.22f, 0.3f, 0.42f, 0.56f},
             {0.42f, 0.3f, 1, 0.4f},
             {0.55f, 0.42f, 0.8f, 0.6f},
             {0.3f, 0.56f, 0.34f, 0.74f}}};
}

}  // namespace

const GunIcon* gun_icon(std::string_view sprite) {
    static const std::array<std::pair<std::string_view, GunIcon>, 5> kIcons{{
        {"shop_automag2", pistol()},
        {"shop_automag3", long_pistol()},
        {"shop_stg44", rifle()},
        {"shop_bren", machine_gun()},
        {"shop_remington", shotgun()},
    }};
    for (const auto& [name, icon] : kIcons)
        if (name == sprite) return &icon;
    return nullptr;
}

}  // namespace window

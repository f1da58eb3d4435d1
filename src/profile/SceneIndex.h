#pragma once
// The game's scenes by build index, the numbers a scene load names. The
// menus load one another and the missions by these, and the content
// registers each scene under its own.

#include <array>

namespace scene_index {

inline constexpr int kLoading = 0;
inline constexpr int kMainMenu = 1;
inline constexpr int kLevelSelection = 2;
inline constexpr int kVehicleSelection = 3;
inline constexpr int kMission = 4;

// Every scene of the game, in build order.
inline constexpr std::array<int, 5> kGame = {kLoading, kMainMenu, kLevelSelection, kVehicleSelection,
                                             kMission};

}  // namespace scene_index

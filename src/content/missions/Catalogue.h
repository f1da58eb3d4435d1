#pragma once
// Every mission of the game, in the order a player meets them: its number,
// the part of the city it is played in, the builder of its content and
// what the failure panel's "Why?" tells about it. The mission scene builds
// one mission per entry, mission selection shows one button per entry, the
// mission manager's last mission is the last entry, and the bot has one
// walkthrough per entry (checked where the walkthroughs are listed).
//
// Adding a mission is its content file (MissionN.cpp, its builder declared
// in Mission.h), its walkthrough file, and one line here.

#include <array>
#include <span>

#include "content/missions/Mission.h"

namespace missions {

struct Entry {
    int number = 0;                      // from 1, one more than the entry before
    const char* district = nullptr;      // its part of the city, by name (City.h)
    Builder build = nullptr;             // its content: MissionN.cpp
    const char* failure_hint = nullptr;  // what "Why?" tells once it is lost; none: no hint
};

inline constexpr std::array kCatalogue = {
    Entry{1, "Old Town", mission_1},
    Entry{2, "Warehouses", mission_2},
    Entry{3, "Market", mission_3, "The buyers come out once the car is at the drop: get out ready to fight."},
    Entry{4, "Harbour", mission_4},
    Entry{5, "Bank Quarter", mission_5, "Keep moving at the bank: the crew flanks whoever stands still."},
    Entry{6, "Station", mission_6},
    Entry{7, "Park", mission_7, "Stay behind cover while the gang reloads."},
    Entry{8, "Garages", mission_8},
    Entry{9, "Compound", mission_9},
    Entry{10, "Heights", mission_10, "The boss's guards go first; save your head shots for him."},
};
inline constexpr int kCount = static_cast<int>(kCatalogue.size());

// A catalogue a scene can be built from: numbered 1, 2, ... in order, each
// with its content and its place in the city.
constexpr bool well_formed(std::span<const Entry> catalogue) {
    int expected = 1;
    for (const Entry& e : catalogue) {
        if (e.number != expected++ || !e.build || !e.district) return false;
    }
    return !catalogue.empty();
}
static_assert(well_formed(kCatalogue),
              "missions are numbered from 1 in order, each with its builder and district");

}  // namespace missions

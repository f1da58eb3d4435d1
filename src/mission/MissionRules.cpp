#include "mission/MissionRules.h"

#include <array>
#include <cstddef>

namespace mission_rules {

namespace {

constexpr Rules kCommon{};

// By mission number; the first row is no mission.
constexpr std::array<Rules, 11> kByMission = {{
    {},
    {},                                                             // 1
    {.finish_is_a_delivery = true, .bag_on_last_objective = true},  // 2: the warehouses
    {.finish_is_a_delivery = true},                                 // 3: the market's drop
    {.bag_on_last_objective = true, .gangsters_cutscene = true},    // 4: the harbour gang
    {.cash_machine_at_two_left = true},                             // 5: the bank
    {.shots_follow_the_rifle = true},                               // 6: the station guards
    {.turrets_fire_freely = true},                                  // 7: the park
    {.camera_follows_the_ridden_bike = true},                       // 8: the ride to the garage
    {.turrets_fire_freely = true},                                  // 9: the compound
    {.turrets_fire_freely = true},                                  // 10: the Heights
}};

}  // namespace

const Rules& of(int32_t mission) {
    if (mission < 1 || static_cast<size_t>(mission) >= kByMission.size()) return kCommon;
    return kByMission[static_cast<size_t>(mission)];
}

}  // namespace mission_rules

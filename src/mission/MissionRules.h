#pragma once
// The rules the game ties to a mission's number, in one table: what one
// mission does that the others do not. Each rule reads its own row,
// `mission_rules::of(GameManager::Instance().CurrentLevel)`; a mission not
// in the table keeps to the common rules.

#include <cstdint>

namespace mission_rules {

struct Rules {
    // A vehicle driven into the finish is the story's delivery: it counts
    // its objective and holds the vehicle, and asks for no level check.
    bool finish_is_a_delivery = false;
    // The gunman whose death leaves one objective reveals the bag.
    bool bag_on_last_objective = false;
    // The gunman whose death leaves two objectives switches the cash
    // machine's zone on.
    bool cash_machine_at_two_left = false;
    // The story zone that plays the gangsters' cutscene plays it here.
    bool gangsters_cutscene = false;
    // A turret's shot leaves along its rifle's own aim, not the head's.
    bool shots_follow_the_rifle = false;
    // Every turret with a target fires, whatever its gunman does, before
    // any gunfight starts.
    bool turrets_fire_freely = false;
    // The motorbike's camera follows the bike being ridden, whichever
    // vehicle was chosen.
    bool camera_follows_the_ridden_bike = false;
};

const Rules& of(int32_t mission);

}  // namespace mission_rules

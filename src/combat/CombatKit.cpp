/*
 * Lookup and logging helpers shared by the combat components.
 */
#include "combat/CombatKit.h"

#include "platform/core/Engine.h"
#include "profile/Preferences.h"

namespace combat {

uw::Ref<uw::GameObject> chosen_player(const std::vector<uw::Ref<uw::GameObject>>& players,
                                      const uw::Component& who) {
    const int32_t vehicle = Preferences::Instance().CurrentPlayer();
    // Vehicles count from 1, elements from 0: with three players, vehicle 3 gives players[2],
    // while 0 or 4 is logged. Testing the lower bound first keeps a negative number from becoming
    // a huge size_t.
    if (vehicle >= 1 && static_cast<size_t>(vehicle) <= players.size()) return players[vehicle - 1];
    uw::log_error(uw::Engine::describe(&who) + ": no player character for vehicle " +
                  std::to_string(vehicle));
    return {};
}

std::string transform_text(const uw::GameObject* o) { return o ? o->name() + " (Transform)" : "null"; }

}  // namespace combat

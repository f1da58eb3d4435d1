#pragma once
// How a session of play ended, as a player would tell it: the missions won
// and lost, in the order they ended, and the coins. It watches the game's
// own state at the end of every frame and changes nothing.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Service.h"

namespace uw {
class Engine;
}

namespace replay {

class Outcome : public uw::Service {
public:
    // Installed before the session's first frame, on the settings it
    // starts with.
    static Outcome& watch(uw::Engine& engine);
    explicit Outcome(uw::Engine& engine);

    void on_frame_end() override;

    // "mission 1 won, mission 2 lost; 13000 coins (12000 more than at the
    // start)". A session of many missions names the first of them and
    // counts the rest, so the text stays short however long it played.
    std::string text() const;
    static constexpr size_t kNamedResults = 20;

private:
    uw::Engine& engine_;
    int coins_at_start_ = 0;
    std::optional<std::string> status_;  // the mission status last seen
    std::vector<std::string> results_;   // the first kNamedResults
    int more_won_ = 0, more_lost_ = 0;
};

}  // namespace replay

// How the bot plays mission 4: up the street to the quay and into the
// gang's meeting, through their talk, and once they are out, down with all
// three and over to the bag.

#include "app/autoplay/Walkthroughs.h"

namespace autoplay {

Walkthrough mission_4_walkthrough() {
    const std::string level = "Levels/Level4/";
    return {4,
            {
                step::reach(level + "Waypoints/HarbourFront", 2, "walk up the street to the harbour front"),
                step::reach(level + "GangstersMeeting/Gangsters", 1, "meet the gang on the quay"),
                step::wait_shown(level + "Screen/InstructionDialog2", 5, "the gang has its say"),
                step::read(level + "Screen/InstructionDialog2/Next", "hear them out"),
                step::wait_shown(level + "GangsterCrew", 10, "the gangsters come out"),
                step::clear(level + "GangsterCrew", "shoot the three gangsters"),
                step::wait_shown(level + "FinishPoint", 5, "the bag shows"),
                step::reach(level + "FinishPoint", 1, "pick up the bag"),
            }};
}

}  // namespace autoplay

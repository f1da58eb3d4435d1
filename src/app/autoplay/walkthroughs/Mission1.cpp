// How the bot plays mission 1: it sits through the story so far, reads its
// closing lines and the briefing, takes its share from the friend up the
// street, walks into the square and shoots the two gunmen down.

#include "app/autoplay/Walkthroughs.h"

namespace autoplay {

Walkthrough mission_1_walkthrough() {
    const std::string level = "Levels/Level1/";
    const std::string closing = level + "Cutscene/Closing/Screen/ClosingDialog";
    // A profile whose friend has paid skips the story and the friend.
    const std::string friend_first = level + "MeetFriend";
    return {1,
            {
                step::when(friend_first, step::wait_shown(closing, 40, "sit through the story so far")),
                step::when(friend_first, step::read(closing + "/Next", "read the closing story")),
                step::when(friend_first,
                           step::wait_shown("Canvas/WholeInstruction/Mission1", 5, "see the briefing")),
                step::when(friend_first,
                           step::click("Canvas/WholeInstruction/Mission1/Close", "close the briefing")),
                step::when(friend_first, step::reach(level + "MeetFriend/part1", 1, "meet the friend")),
                // Walking into his zone opens his message.
                step::when("Canvas/RewardMessage",
                           step::read("Canvas/RewardMessage/Next", "read the friend's message")),
                step::reach(level + "Square/FiringStart", 1.5f, "walk into the square"),
                step::clear(level + "Square", "shoot the two gunmen down"),
            }};
}

}  // namespace autoplay

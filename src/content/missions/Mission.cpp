#include "content/missions/Mission.h"

#include <array>

#include "content/SceneKit.h"
#include "content/kit/Story.h"
#include "content/kit/Zones.h"
#include "platform/ui/Canvas.h"
#include "story/myDialogSystem.h"

namespace missions {

Builder builder(int n) {
    // Position is the mapping: mission 10 is entry 9. Raising kCount without adding a builder
    // still compiles and leaves null entries at the end.
    static constexpr std::array<Builder, kCount> kBuilders = {
        mission_1, mission_2, mission_3, mission_4, mission_5,
        mission_6, mission_7, mission_8, mission_9, mission_10,
    };
    // Both 0 and 11 give nullptr, so check before calling the result.
    return n >= 1 && n <= kCount ? kBuilders[static_cast<size_t>(n - 1)] : nullptr;
}

// Title and clock_start keep their defaults, so the briefing is titled by number.
Setup placeholder(Context& c, int32_t objectives, const std::string& instruction) {
    kit::marker(c.scene, &c.root, "Marker", c.district.meeting_point());
    Setup out;
    out.spawn = c.district.start();
    out.objectives = objectives;
    out.instruction = instruction;
    return out;
}

myDialogSystem& story_panel(Context& c, const std::vector<std::vector<std::string>>& stories) {
    uw::GameObject& screen = kit::object(c.scene, &c.root, "Screen");
    screen.add_component<uw::Canvas>();
    kit::DialogOptions o;
    o.name = kit::kPausingDialog;
    o.stories = stories;
    myDialogSystem& d = kit::dialog_panel(c.scene, screen, c.stage, o);
    c.stage.story_panel = &d.game_object();
    return d;
}

}  // namespace missions

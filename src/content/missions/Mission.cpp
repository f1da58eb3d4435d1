#include "content/missions/Mission.h"

#include "content/SceneKit.h"
#include "content/kit/Story.h"
#include "content/kit/Zones.h"
#include "platform/ui/Canvas.h"
#include "story/myDialogSystem.h"

namespace missions {

uw::GameObject& waypoint(Context& c, const std::string& name, uw::Vec3 at) {
    uw::GameObject* waypoints = c.root.find_child("Waypoints");
    if (!waypoints) waypoints = &kit::object(c.scene, &c.root, "Waypoints");
    return kit::object(c.scene, waypoints, name, at);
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

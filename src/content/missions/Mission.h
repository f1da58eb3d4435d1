#pragma once
// One mission of the mission scene, as its author sees it. The scene
// builds what every mission shares (the city, the player set-ups, the HUD,
// the vehicles, the kit's stage) and then, for each mission in turn, its
// root "Levels/LevelN" (off until that mission is played) and its briefing
// panel, and calls the mission's builder (MissionN.cpp) with them. The
// builder puts its content under the root and says where the player
// starts, how many objectives it takes, where the clock starts and what the
// instructions say; the scene makes the mission manager's record of it.
//
// A mission touches only its own file and its line of the catalogue
// (Catalogue.h): anything it adds to what all share
// (a binding on its briefing's Play, a story panel) goes through what it is
// handed here.

#include <cstdint>
#include <string>
#include <vector>

#include "content/City.h"
#include "content/kit/Stage.h"

class LevelManager;
class myDialogSystem;

namespace uw {
class Button;
}

namespace missions {

struct Context {
    int number = 0;  // the mission, from 1
    uw::Scene& scene;
    // A copy of the scene's stage for this mission: the pieces it points
    // at are shared, what the mission sets on it (its story panel) is its
    // own.
    kit::Stage stage;
    uw::GameObject& root;      // "Levels/LevelN": the mission's content goes below it
    uw::GameObject& canvas;    // the mission interface's canvas
    uw::GameObject& briefing;  // the full-screen briefing panel, "Canvas/WholeInstruction/MissionN"
    uw::Button& play;          // its Play: closes the briefing; a mission may bind more to it
    LevelManager& manager;     // the scene's mission manager
    const City& city;
    const city::District& district;  // the mission's own part of the city
};

// What a mission tells the scene about itself.
struct Setup {
    city::Place spawn{};        // where the player starts
    int32_t objectives = 1;     // what it really takes to win it
    float clock_start = 0;      // seconds on the clock at the start
    std::string instruction{};  // the instruction bar's line, also the briefing's text
    std::string title{};        // the briefing's title; empty: "Mission N"
};

// The builders, one per file, mission 1 first; Catalogue.h lists them.
Setup mission_1(Context& c);
Setup mission_2(Context& c);
Setup mission_3(Context& c);
Setup mission_4(Context& c);
Setup mission_5(Context& c);
Setup mission_6(Context& c);
Setup mission_7(Context& c);
Setup mission_8(Context& c);
Setup mission_9(Context& c);
Setup mission_10(Context& c);

using Builder = Setup (*)(Context&);

// ---- what missions share

// A named place of the mission, "Levels/LevelN/Waypoints/NAME": where its
// walkthrough (and anyone reading the scene) finds the spots the mission
// leads through, without copying their coordinates.
uw::GameObject& waypoint(Context& c, const std::string& name, uw::Vec3 at);

// The mission before its content is authored: the player on its
// district's south-west corner, a goal marker "Marker" on the far corner.
Setup placeholder(Context& c, int32_t objectives, const std::string& instruction);

// The mission's own story panel: a panel named "InstructionDialog2" (the
// game stops while it shows) on a canvas "Screen" under the mission's root,
// so it lives with the mission, holding `stories` by number (the story
// zones open 1, "Boss", and 2, "gangsters"; 0 is for the closing scene of
// the cutscene chain, which has its own panel). The mission's stage takes
// it as its story panel, for the story zones built after. The bot and the
// scenarios touch "Levels/LevelN/Screen/InstructionDialog2/Next".
myDialogSystem& story_panel(Context& c, const std::vector<std::vector<std::string>>& stories);

}  // namespace missions

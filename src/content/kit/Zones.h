#pragma once
// The zones of a mission: trigger volumes standing on the ground that the
// player (on foot, or in the vehicle it drives, which carries the tag
// "Player") walks into.
//
// The player's own zones, which VehicleEnter reacts to by tag or name:
//   "FinishPoint"  one objective done          "FiringStart"  the gunfight starts
//   "shop"         the shop button shows       "part1"        the friend's reward
//   "points"       a pickup, showing the next stage of the mission
// The story zones, each a CheckTriggers whose role is its tag:
//   "Boss" and "gangsters" open stories 1 and 2; "drop", "carParked" and
//   "atm" complete the mission; "Vehicle" is a car (see CarOptions).
// Whenever a story ends, every live story zone advances its part: the bag
// moves to the player, the drop point shows, the gangsters come out.

#include <string>
#include <vector>

#include "content/kit/Stage.h"
#include "story/CheckTriggers.h"

namespace kit {

struct ZoneOptions {
    uw::Vec3 size{3, 3, 3};  // metres, standing on the ground
    std::string icon{};      // a minimap icon ("goal", "shop", "pickup"); empty: none
    bool active = true;
};

// A trigger volume named `name`, tagged `tag`, standing at `at`.
uw::GameObject& zone(uw::Scene& s, uw::GameObject* parent, const std::string& name, const std::string& tag,
                     uw::Vec3 at, const ZoneOptions& options = {});

// Reached on foot or at the wheel: one objective fewer, and the mission
// checked (but in missions 2 and 3 at the wheel, where the story goes on).
// The player, or the vehicle, stops there.
uw::GameObject& finish_point(uw::Scene& s, uw::GameObject* parent, uw::Vec3 at, bool active = true);

// Walking in starts the gunfight: the gunmen engage and the music changes.
uw::GameObject& firing_start(uw::Scene& s, uw::GameObject* parent, uw::Vec3 at, uw::Vec3 size = {8, 3, 8});

// Standing in it shows the shop button (the mission manager switches the
// shop zone off in mission 1).
uw::GameObject& shop_zone(uw::Scene& s, uw::GameObject* parent, uw::Vec3 at);

// The friend's zone "part1": it pays 1000 coins, shows the stage's message
// panel and swaps the story stage `current` for `next` (each may be none),
// for good: once done, later missions start with `next` shown.
uw::GameObject& friend_zone(uw::Scene& s, uw::GameObject* parent, Stage& stage, uw::Vec3 at,
                            uw::GameObject* current = nullptr, uw::GameObject* next = nullptr);

// Pickups tagged "points", and the stage objects they show: stage 0 is on
// from the start, pickup n shows stage n. With `chained`, pickup n + 1
// stands in stage n, so they come one after another; the last stage is
// the author's (a finish point, the next gunmen). Each pickup also shows
// the stage's message panel. Every VehicleEnter of the stage takes the
// stages as its `levels`: one mission of the scene may have pickups.
struct Pickups {
    std::vector<uw::GameObject*> pickups{};  // "Points1", "Points2", ...
    std::vector<uw::GameObject*> stages{};   // "Stage0", "Stage1", ...
};
Pickups points(uw::Scene& s, uw::GameObject* parent, Stage& stage, const std::vector<uw::Vec3>& at,
               bool chained = true);

// A story zone (CheckTriggers). Its role is its tag; every object it
// switches may be none, and the dialog panel is the stage's story panel
// unless another is given.
struct StoryZoneOptions {
    std::string name{};
    std::string tag{};  // "Boss", "gangsters", "drop", "carParked", "atm"
    uw::Vec3 at{};
    ZoneOptions zone{{3, 3, 3}, "goal", true};
    uw::GameObject* DrugsBagPlayer = nullptr;
    uw::GameObject* DrugsBag = nullptr;
    uw::GameObject* Dilaogsystem = nullptr;
    uw::GameObject* dropPos = nullptr;
    uw::GameObject* ATMCutScene = nullptr;
    uw::GameObject* GangstersCutscene = nullptr;
    uw::GameObject* Gangsters = nullptr;
    uw::GameObject* CarParkingPoint = nullptr;
};
CheckTriggers& story_zone(uw::Scene& s, uw::GameObject* parent, const Stage& stage,
                          const StoryZoneOptions& options);

// The cash machine of mission 5: the zone "ATM" tagged "atm", off until
// the last gunman but one falls (the mission manager's ATMTrigger: give it
// `zone`), glowing; walked into, it hides the player, plays its cutscene
// and completes the mission 2 s later.
struct Atm {
    uw::GameObject* zone = nullptr;
    uw::GameObject* cutscene = nullptr;  // "ATMCutscene", off until then
};
Atm atm(uw::Scene& s, uw::GameObject* parent, const Stage& stage, uw::Vec3 at);

// The gangsters of mission 4: a "gangsters" zone that opens story 2; when
// a story ends, their cutscene plays for 3 s, then `group` comes out and
// the meeting place (the zone's parent) goes. Build the gangsters (gunmen)
// under `group`, which is off until then.
struct Gangsters {
    uw::GameObject* meeting = nullptr;   // "GangstersMeeting", the zone's parent
    uw::GameObject* zone = nullptr;      // "Gangsters"
    uw::GameObject* cutscene = nullptr;  // "GangstersCutscene", off
    uw::GameObject* group = nullptr;     // "GangsterCrew", off
};
Gangsters gangsters(uw::Scene& s, uw::GameObject* parent, const Stage& stage, uw::Vec3 at);

// A marker: an icon on the minimap at `at`, for what the player should
// look for (a bag, a parking place); off or on.
uw::GameObject& marker(uw::Scene& s, uw::GameObject* parent, const std::string& name, uw::Vec3 at,
                       const std::string& icon = "goal", bool active = true);

}  // namespace kit

// Mission 6, at the Station: the boss hands over the bag on the forecourt
// and shows where it goes; the station's guards stand between the player
// and the drop.
//
//   Levels/Level6
//     Boss              the "Boss" zone: story 1 on the panel that stops the game
//       Figure          the boss himself
//     Bag               the bag on the ground beside him
//     BagHandoverN      one per player set-up: when a story ends, the bag goes to
//                       that set-up's character (its "CarriedBag")
//     DropReveal        when a story ends, shows the drop point
//     Drop              the "drop" zone (off until then): the mission is done there
//     FiringStart       across the forecourt, between the boss and the drop
//     GuardN            three guards that first run for cover, then engage
//     Screen/InstructionDialog2
//
// Every guard counts an objective and the drop counts the last one; the
// drop finishes the mission whatever is left, so a player who runs past
// the guards and lives wins too.

#include <array>
#include <string>

#include "content/SceneKit.h"
#include "content/kit/Gunman.h"
#include "content/kit/Looks.h"
#include "content/kit/Zones.h"
#include "content/missions/Mission.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"

namespace missions {

namespace {

// The forecourt is the open block at the district's south-west corner
// (x -120..-80, z -120..-80): its platform runs north-south at x = -110,
// its kiosk stands at (-96, -94).
constexpr uw::Vec3 kBoss{-104, 0, -112};
constexpr uw::Vec3 kBag{-102, 0, -112};
constexpr uw::Vec3 kDrop{-88, 0, -86};
constexpr uw::Vec3 kFiringStart{-100, 0, -101};

struct Guard {
    const char* name;
    uw::Vec3 at;
    float heading;
    // The cover each may run for, one drawn at random.
    std::array<uw::Vec3, 3> cover;
};

// Around the kiosk, facing the boss's end of the forecourt.
constexpr std::array<Guard, 3> kGuards = {{
    {"Guard1", {-90, 0, -90}, 200, {{{-92, 0, -97}, {-88, 0, -95}, {-93, 0, -91}}}},
    {"Guard2", {-104, 0, -88}, 170, {{{-105, 0, -93}, {-101, 0, -91}, {-106, 0, -90}}}},
    {"Guard3", {-85, 0, -100}, 230, {{{-88, 0, -104}, {-86, 0, -106}, {-90, 0, -102}}}},
}};

const std::vector<std::vector<std::string>> kStories = {
    // Story 0 belongs to the opening cutscene's own panel.
    {""},
    {
        "So you came. Good. Marco always said you were the reliable one.",
        "This bag goes to the drop at the far end of the forecourt, past the kiosk. Do not open it.",
        "The station guards are on somebody's payroll, and it is not mine.",
        "Get it there and we are square.",
    },
};

// A zone that only waits for the end of a story: nobody walks into it, so
// it has no volume in the world (nor on the map).
void mechanism(CheckTriggers& zone) {
    for (uw::Collider* c : zone.game_object().get_components<uw::Collider>()) c->set_enabled(false);
}

}  // namespace

Setup mission_6(Context& c) {
    story_panel(c, kStories);

    kit::StoryZoneOptions boss;
    boss.name = "Boss";
    boss.tag = "Boss";
    boss.at = kBoss;
    CheckTriggers& boss_zone = kit::story_zone(c.scene, &c.root, c.stage, boss);
    uw::GameObject& figure = kit::object(c.scene, &boss_zone.game_object(), "Figure", {0, 0, 1});
    figure.add_component<uw::Animator>().add_state("Talk");
    kit::looks::figure(figure, kit::looks::Figure::Dealer);

    // The bag on the ground, and in the hands of whichever set-up is played.
    uw::GameObject& bag = kit::marker(c.scene, &c.root, "Bag", kBag, "pickup");
    kit::looks::bag(bag);
    for (size_t n = 0; n < c.stage.characters.size(); ++n) {
        uw::GameObject* character = c.stage.characters[n];
        uw::GameObject& carried = kit::object(c.scene, character, "CarriedBag", {0.3f, 0.9f, 0}, {}, false);
        kit::looks::carried_bag(carried);
        kit::StoryZoneOptions handover;
        handover.name = "BagHandover" + std::to_string(n + 1);
        handover.tag = "Untagged";
        handover.at = kBag;
        handover.zone = {{1, 1, 1}, {}, true};
        handover.DrugsBag = &bag;
        handover.DrugsBagPlayer = &carried;
        mechanism(kit::story_zone(c.scene, &c.root, c.stage, handover));
    }

    kit::StoryZoneOptions drop;
    drop.name = "Drop";
    drop.tag = "drop";
    drop.at = kDrop;
    drop.zone = {{3, 3, 3}, "goal", false};
    CheckTriggers& drop_zone = kit::story_zone(c.scene, &c.root, c.stage, drop);
    kit::StoryZoneOptions reveal;
    reveal.name = "DropReveal";
    reveal.tag = "Untagged";
    reveal.at = kDrop;
    reveal.zone = {{1, 1, 1}, {}, true};
    reveal.dropPos = &drop_zone.game_object();
    mechanism(kit::story_zone(c.scene, &c.root, c.stage, reveal));

    kit::firing_start(c.scene, &c.root, kFiringStart, {16, 3, 4});

    for (const Guard& g : kGuards) {
        kit::GunmanOptions o;
        o.name = g.name;
        o.where = {g.at, g.heading};
        // They run for cover first, then hold it.
        o.enemyLevel = 3;
        for (size_t k = 0; k < g.cover.size(); ++k) o.waypoints[k] = {g.cover[k]};
        kit::gunman(c.scene, &c.root, c.stage, o);
    }

    Setup out;
    out.spawn = c.district.start();
    out.objectives = static_cast<int32_t>(kGuards.size()) + 1;
    out.instruction = "Meet the boss on the station forecourt and take his bag to the drop.";
    out.title = "The Drop";
    return out;
}

}  // namespace missions

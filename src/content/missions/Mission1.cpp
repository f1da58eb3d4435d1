// Mission 1, in the Old Town: back in the city after the arrest. It opens
// on the story so far (a fight, a police chase, an arrest) and its
// closing lines, then the briefing; then the player's old friend waits up the street with the
// player's share, and the two gunmen who sold them out hold the crossing
// in the middle of the Old Town, the square. Both down wins it.
//
//   Level1
//     Cutscene             the chain; its closing story 0 in a panel of its own
//     MeetFriend           until the friend's zone is done:
//       Opening            its cue puts the briefing away and plays the chain
//         CutsceneCue      half a second in, under the loading cover
//       part1              the friend's zone
//     Square               (off) once it is done: the gunfight
//       FiringStart        on the pavement on the way to the crossing
//       Gunman1, Gunman2   on the crossing's far corners
//     Street               civilians between their points, a straight walker
//
// The friend's zone is done for good: once it is, the mission starts with
// the square on show and no story, and the player walks straight into the
// fight.

#include "content/MenuKit.h"
#include "content/SceneKit.h"
#include "content/kit/Civilians.h"
#include "content/kit/Gunman.h"
#include "content/kit/Story.h"
#include "content/kit/Zones.h"
#include "content/missions/Mission.h"
#include "mission/LevelManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "story/CutsceneCue.h"

namespace missions {

namespace {

using uw::Vec3;

// Up the west street from the start, on its pavement.
constexpr Vec3 kFriend{-115, 0, -14};
// The player comes along the street z = 0 toward the crossing with
// x = -80, on either pavement or the road: the firing start spans them
// all. The gunmen stand on the crossing's far corners.
constexpr Vec3 kFiringStart{-98, 0, 0};
constexpr Vec3 kFiringStartSize{6, 3, 14};
constexpr Vec3 kGunman1{-75, 0, -5};
constexpr Vec3 kGunman2{-75, 0, 5};

// A line along the bottom of the screen while a scene of the story plays:
// the scenes' figures are only seen as what they do. Above the advert
// banner's strip.
void caption(Context& c, uw::GameObject& scene, const std::string& line) {
    uw::GameObject& screen = kit::object(c.scene, &scene, "Caption");
    screen.add_component<uw::Canvas>();
    kit::place(kit::text(c.scene, &screen, "Text", line).game_object(), {0, -250}, {1000, 60});
}

void street_life(Context& c, uw::GameObject& street) {
    // On the pavements round the north-west corner of the block south-west
    // of the square, away from the fight: up the west side, round the
    // corner, along the north side and back. Two points, so that no point
    // lies on the way between the others, where a civilian passing through
    // its volume could be sent to the very point it stands in.
    uw::GameObject* a = &kit::civilian_point(c.scene, &street, "PointA", {-115, 0, 12});
    uw::GameObject* b = &kit::civilian_point(c.scene, &street, "PointB", {-95, 0, 35});
    kit::CivilianOptions one;
    one.name = "Civilian1";
    one.where = {{-115, 0, 20}, 0};
    one.points = {a, b};
    kit::civilian(c.scene, &street, c.stage, one);
    kit::CivilianOptions two = one;
    two.name = "Civilian2";
    two.where = {{-105, 0, 35}, 270};
    kit::civilian(c.scene, &street, c.stage, two);
    // From the pavement corner north-east of that block, on whichever of
    // its four ways it sets off: along a pavement or over a crossing, out
    // toward the city's edge and round it.
    kit::WalkerOptions walker;
    walker.where = {{-45, 0, 35}, 270};
    kit::straight_walker(c.scene, &street, walker);
}

}  // namespace

Setup mission_1(Context& c) {
    uw::Scene& s = c.scene;

    // Along the Old Town's north street, away from where the mission
    // plays: the fight between two crossings, the chase through the next
    // one toward the arrest; the closing shot looks up the west street
    // from where the player starts, to the friend waiting there.
    kit::CutsceneOptions story;
    story.fight = {{-60, 0, 40}, 270};
    story.police = {{-60, 0, 40}, 90};
    story.arrest = {{-20, 0, 40}, 90};
    story.closing = {{-117, 0, -38}, 0};
    story.closing_story = {
        "Two years inside. Marco kept your share, and the crew that sold you out kept the square.",
        "Go see Marco first: he is waiting up the street.",
    };
    const kit::Cutscene chain = kit::cutscene_chain(s, &c.root, c.stage, story);
    caption(c, *chain.fight, "Two years ago, in the Old Town: a deal with the crew goes wrong.");
    caption(c, *chain.police, "The police were waiting for us. Somebody talked.");
    caption(c, *chain.arrest, "Marco got away. You did not.");
    uw::GameObject& meet = kit::object(s, &c.root, "MeetFriend");
    uw::GameObject& square = kit::object(s, &c.root, "Square", {}, {}, false);
    // Part of meeting the friend: once he has paid, a replay goes straight
    // to the square instead of the story the player has seen. The story
    // comes first, while the loading cover still hides the briefing, and
    // the briefing comes once, after it.
    uw::GameObject& opening = kit::object(s, &meet, "Opening");
    kit::cutscene_cue(s, opening, chain, 0.5f)
        .OnCue.push_back(
            uw::OperationBinding::of(c.manager.game_object(), "LevelManager", "HideInstruction"));
    kit::friend_zone(s, &meet, c.stage, kFriend, &meet, &square);

    kit::firing_start(s, &square, kFiringStart, kFiringStartSize);
    kit::GunmanOptions first;
    first.name = "Gunman1";
    first.where = {kGunman1, 270};  // facing back up the street
    first.enemyLevel = 0;
    kit::gunman(s, &square, c.stage, first);
    kit::GunmanOptions second = first;
    second.name = "Gunman2";
    second.where = {kGunman2, 270};
    second.enemyLevel = 1;
    kit::gunman(s, &square, c.stage, second);

    street_life(c, kit::object(s, &c.root, "Street"));

    Setup out;
    out.spawn = c.district.start();
    out.objectives = 2;  // the two gunmen
    out.title = "Mission 1: Back in Town";
    out.instruction = "See your old friend up the street, then take the square back from the two gunmen.";
    return out;
}

}  // namespace missions

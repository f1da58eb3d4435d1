// Mission 10, in the Heights: the boss himself. He holds the street up the
// middle of the Heights with four of his men; the player comes along the
// south street from the district's corner, turns north at the crossing and
// shoots his way up to him. All five down wins it, and the city with it.
//
//   Level10
//     Street               the boss's street, x = -80
//       FiringStart        across it, a few steps up from the crossing
//       Gunman1..Gunman4   his men, spaced up the street so that two at a
//                          time see the player
//       Boss               at the top, tougher, running between his posts
//
// Out here nobody waits for an order: every gun fires at the player the
// moment the player comes within its reach, fight started or not, so the
// first shots come before the player reaches the firing start.

#include "content/SceneKit.h"
#include "content/kit/Gunman.h"
#include "content/kit/Zones.h"
#include "content/missions/Mission.h"

namespace missions {

namespace {

using uw::Vec3;

// Up the boss's street from the crossing with the south street (z = 40),
// across its road and both pavements: the first of his men sees the player
// come round the corner well before that.
constexpr Vec3 kFiringStart{-80, 0, 54};
constexpr Vec3 kFiringStartSize{14, 3, 3};

}  // namespace

Setup mission_10(Context& c) {
    uw::Scene& s = c.scene;
    uw::GameObject& street = kit::object(s, &c.root, "Street");
    kit::firing_start(s, &street, kFiringStart, kFiringStartSize);

    // Facing south, down the street the player comes up.
    constexpr float kSouth = 180;
    kit::GunmanOptions man;
    man.name = "Gunman1";
    man.where = {{-78, 0, 66}, kSouth};
    man.enemyLevel = 0;
    kit::gunman(s, &street, c.stage, man);

    man.name = "Gunman2";
    man.where = {{-82, 0, 75}, kSouth};
    man.enemyLevel = 1;
    kit::gunman(s, &street, c.stage, man);

    // Runs to a post on the road before it fights.
    man.name = "Gunman3";
    man.where = {{-78, 0, 86}, kSouth};
    man.enemyLevel = 2;
    man.waypoints = {{{{-81, 0, 83}}, {{-77, 0, 82}}, {{-80, 0, 88}}}};
    kit::gunman(s, &street, c.stage, man);

    man.name = "Gunman4";
    man.where = {{-80, 0, 97}, kSouth};
    man.enemyLevel = 1;
    man.waypoints = {};
    kit::gunman(s, &street, c.stage, man);

    // The boss: twice the health of his men, and he moves.
    kit::GunmanOptions boss;
    boss.name = "Boss";
    boss.where = {{-80, 0, 110}, kSouth};
    boss.enemyLevel = 3;
    boss.health = 200;
    boss.figure = kit::looks::Figure::Boss;
    boss.height = 1.95f;
    boss.waypoints = {{{{-80, 0, 105}}, {{-77, 0, 108}}, {{-83, 0, 107}}}};
    kit::gunman(s, &street, c.stage, boss);

    Setup out;
    out.spawn = c.district.start();
    out.objectives = 5;  // the four men and the boss
    out.title = "Mission 10: The Heights";
    out.instruction =
        "The boss waits up the middle street of the Heights with four of his men. Take them all down.";
    return out;
}

}  // namespace missions

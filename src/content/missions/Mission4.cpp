// Mission 4, in the Harbour: the harbour gang asks for a word on the quay.
// The talk (story 2, in the panel that stops the game) goes badly; after
// their cutscene the three gangsters come out shooting. They carried the
// bag between them: once the last of them is down it shows on the quay,
// and picking it up ends the mission.
//
// The player starts on the district's south-west corner (45, 45) and walks
// north along the street at x = 40, then east along the one at z = 80, to
// the quay (100, 87). The quay is an open yard with three
// containers; the gangsters stand among them.

#include "content/kit/Gunman.h"
#include "content/kit/Looks.h"
#include "content/kit/Zones.h"
#include "content/missions/Mission.h"

namespace missions {

namespace {

// Where the gang meets the player: on the quay by the street, clear of
// the motorbike parked at its corner.
constexpr uw::Vec3 kMeeting{100, 0, 87};
// Where the bag lies once the last gangster is down: behind the north
// container, out of the street's sight.
constexpr uw::Vec3 kBag{104, 0, 112};

}  // namespace

Setup mission_4(Context& c) {
    // Up the street at x = 40 to the harbour front, then along it.
    waypoint(c, "HarbourFront", {45, 0, 85});
    story_panel(c, {
                       {},
                       {},
                       {
                           "So you are the one asking about our bag.",
                           "Nobody takes anything off this quay.",
                           "Boys, show our guest the water.",
                       },
                   });

    // The bag's finish point stays hidden until the last gangster falls.
    uw::GameObject& bag = kit::finish_point(c.scene, &c.root, kBag, false);
    kit::looks::bag(bag);

    kit::Gangsters gang = kit::gangsters(c.scene, &c.root, c.stage, kMeeting);
    // The talk turns into a gunfight at once: the zone where it starts
    // covers the meeting place, so the gangsters engage as they come out.
    // It stays when the meeting place goes, or the music would change back.
    kit::firing_start(c.scene, &c.root, kMeeting, {10, 3, 8});

    // Spread among the containers, facing the street; they engage where
    // they stand.
    struct Post {
        const char* name;
        kit::Place where;
        int32_t level;
    };
    const Post posts[] = {
        {"Gangster1", {{100, 0, 96}, 225}, 0},
        {"Gangster2", {{94, 0, 104}, 200}, 1},
        {"Gangster3", {{112, 0, 100}, 240}, 1},
    };
    for (const Post& p : posts) {
        kit::GunmanOptions o;
        o.name = p.name;
        o.where = p.where;
        o.enemyLevel = p.level;
        o.objective = true;
        o.bag = &bag;
        kit::gunman(c.scene, gang.group, c.stage, o);
    }

    Setup out;
    out.spawn = c.district.start();
    // The three gangsters, then the bag.
    out.objectives = 4;
    out.instruction = "Meet the harbour gang on the quay and take the bag.";
    out.title = "The Harbour";
    return out;
}

}  // namespace missions

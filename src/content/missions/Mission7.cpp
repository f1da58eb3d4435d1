// Mission 7, in the Park: three stash pickups across the lawn, one after
// another, and the rival gang's three gunmen on the park's north side,
// whose guns in this part of town fire at whoever comes near, gunfight or
// not. The last pickup shows where the gunfight starts.
//
//   Levels/Level7
//     Stage0            on from the start: the first pickup
//       Points1
//     Stage1            shown by the first pickup: the second
//       Points2
//     Stage2            shown by the second: the third, within the middle gun's reach
//       Points3
//     Stage3            shown by the third: the gunfight
//       FiringStart
//     Gang              the three gunmen (West, Middle, East) and their posts
//     Lawn              stepping onto the lawn by the fountain: the west gunman
//                       freezes at his post (he no longer turns, his gun still
//                       fires) and the east one's body stands still a moment
//     People            the park's walkers, its civilians and their points
//
// Only the gunmen count: three objectives.

#include <array>
#include <string>

#include "content/SceneKit.h"
#include "content/kit/Bindings.h"
#include "content/kit/Civilians.h"
#include "content/kit/Gunman.h"
#include "content/kit/Zones.h"
#include "content/missions/Mission.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "story/TypeWriterEffect.h"
#include "story/myDialogSystem.h"

namespace missions {

namespace {

// The park is the open block x -40..0, z -120..-80: a fountain at
// (-20, -100) between two low hedges at z = -108 and z = -92.
const std::vector<uw::Vec3> kStash = {
    {-28, 0, -117},  // the south-west lawn, out of the gang's sight
    {-6, 0, -116},   // the south-east lawn, out of it too
    {-20, 0, -110},  // south of the hedge, where the middle gun reaches
};
constexpr uw::Vec3 kFiringStart{-20, 0, -105};
constexpr float kEastPause = 2;  // seconds

struct Post {
    const char* name;
    uw::Vec3 at;
};
constexpr std::array<Post, 3> kGang = {{
    {"West", {-32, 0, -87}},
    {"Middle", {-20, 0, -87}},
    {"East", {-8, 0, -87}},
}};

constexpr const char* kStashMessage = "Stash picked up. Keep an eye on the map.";

// The stashes open the message panel the friend's zone of mission 1 opens,
// whose line tells of the friend's payment: in this mission, as it begins,
// that line gives way to one of the stash.
void stash_message(Context& c) {
    auto* panel = c.stage.message_panel ? c.stage.message_panel->get_component<myDialogSystem>() : nullptr;
    if (!panel || !panel->DialogText) return;
    uw::GameObject& reward = panel->DialogText->game_object();
    uw::GameObject& line = kit::text(c.scene, c.stage.message_panel, "StashText", {}, false).game_object();
    line.add_component<TypeWriterEffect>().mystring = kStashMessage;
    c.play.bind(reward, "GameObject", "SetActive", uw::Value(false))
        .bind(line, "GameObject", "SetActive", uw::Value(true));
}

}  // namespace

Setup mission_7(Context& c) {
    kit::Pickups stash = kit::points(c.scene, &c.root, c.stage, kStash);
    stash_message(c);
    kit::firing_start(c.scene, stash.stages.back(), kFiringStart, {10, 3, 4});

    uw::GameObject& gang = kit::object(c.scene, &c.root, "Gang");
    std::array<kit::Gunman, kGang.size()> gunmen{};
    for (size_t n = 0; n < kGang.size(); ++n) {
        kit::GunmanOptions o;
        o.name = kGang[n].name;
        // Facing the lawn; they hold their posts.
        o.where = {kGang[n].at, 180};
        o.enemyLevel = 1;
        // Their guns fire before the gunfight, so they see and reach a
        // little less far than most: from the posts, only the middle one
        // covers the last stash, and nobody the way to it.
        o.sight = 24;
        o.fire_range = 24;
        o.damage = 3;
        gunmen[n] = kit::gunman(c.scene, &gang, c.stage, o);
    }

    // The lawn by the fountain, where the gunfight starts too.
    kit::BindingZoneOptions lawn;
    lawn.name = "Lawn";
    lawn.at = kFiringStart;
    lawn.size = {10, 3, 4};
    lawn.on_enter = {
        kit::gunman_command(gunmen[0], 5),
        uw::OperationBinding::of(*gunmen[2].root, "TerrorBehaviour1", "SetPauseAnimation",
                                 uw::Value(kEastPause)),
    };
    kit::binding_zone(c.scene, stash.stages.back(), lawn);

    // People out for a walk, who have nothing to do with it: up and down
    // the park's west and east pavements, clear of the lanes beside them.
    uw::GameObject& people = kit::object(c.scene, &c.root, "People");
    const std::array<std::array<uw::GameObject*, 2>, 2> walks = {{
        {&kit::civilian_point(c.scene, &people, "WestGate", {-35, 0, -112}),
         &kit::civilian_point(c.scene, &people, "WestBench", {-35, 0, -92})},
        {&kit::civilian_point(c.scene, &people, "EastGate", {-5, 0, -110}),
         &kit::civilian_point(c.scene, &people, "EastBench", {-5, 0, -94})},
    }};
    for (int n = 0; n < 2; ++n) {
        kit::CivilianOptions o;
        o.name = "Stroller" + std::to_string(n + 1);
        o.where = {n == 0 ? uw::Vec3{-35, 0, -104} : uw::Vec3{-5, 0, -100}, 0};
        o.points = {walks[static_cast<size_t>(n)].begin(), walks[static_cast<size_t>(n)].end()};
        kit::civilian(c.scene, &people, c.stage, o);
    }
    // From the park's south-west pavement corner, on its way round.
    kit::WalkerOptions w;
    w.name = "Jogger";
    w.where = {{-35, 0, -115}, 90};
    kit::straight_walker(c.scene, &people, w);

    Setup out;
    out.spawn = c.district.start();
    out.objectives = static_cast<int32_t>(kGang.size());
    out.instruction = "Pick up the three stashes in the park, then deal with the gang holding it.";
    out.title = "The Park";
    return out;
}

}  // namespace missions

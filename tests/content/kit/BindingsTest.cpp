// A kit zone that gives orders: the player walks in and a gunman looks
// around, walks out and another freezes where it stands.

#include <gtest/gtest.h>

#include <string>

#include "combat/TerrorBehaviour1.h"
#include "content/kit/Bindings.h"
#include "content/kit/Gunman.h"
#include "content/kit/KitScene.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/physics/TriggerBindings.h"

namespace kit_test {
namespace {

using uw::Vec3;

class KitBindings : public KitScene {};

// The name must match one of these three clips exactly; any other clip counts as not looking
// around.
bool looks_around(const kit::Gunman& g) {
    const std::string clip = g.body->current_clip();
    return clip == "LookAround2" || clip == "SitdownLookAround" || clip == "IdleSitdownOnce";
}

TEST_F(KitBindings, WalkingInAndOutGivesTheGunmenTheirCommands) {
    // Declared outside the callback because the handles filled in while the scene is built are
    // read through the rest of the test.
    kit::Gunman lookout, guard;
    uw::TriggerBindings* zone = nullptr;
    build([&](Where& w) {
        kit::GunmanOptions o;
        o.name = "Lookout";
        o.where = {{-8, 0, 30}, 180};
        lookout = kit::gunman(w.scene, &w.mission, w.stage, o);
        o.name = "Guard";
        o.where = {{8, 0, 30}, 180};
        guard = kit::gunman(w.scene, &w.mission, w.stage, o);
        kit::BindingZoneOptions z;
        z.name = "Lookout zone";
        z.at = {0, 0, 6};
        z.size = {4, 3, 2};
        // Command 4 goes to the lookout on entry and command 5 to the guard on exit, so each
        // gunman shows the effect of a single order.
        z.on_enter = {kit::gunman_command(lookout, 4)};
        z.on_exit = {kit::gunman_command(guard, 5)};
        zone = &kit::binding_zone(w.scene, &w.mission, z);
    });
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(errors().empty()) << errors().front();
    seconds(1);
    // Taken before the player walks in, so that the clip seen later can be put down to the order.
    EXPECT_FALSE(looks_around(lookout));
    EXPECT_EQ(zone->inside_count(), 0u) << "the gunmen standing about do not count";

    ASSERT_TRUE(walk_to({0, 0, 6}));
    seconds(0.3);
    EXPECT_TRUE(looks_around(lookout)) << lookout.body->current_clip();
    EXPECT_TRUE(guard.brain->enabled());
    EXPECT_FALSE(game().isGameStart) << "an order, not the gunfight";

    // walk_to stops within 0.5 m, so the player ends at z 9.5 or beyond, clear of a zone placed at
    // z 6 and 2 m deep.
    ASSERT_TRUE(walk_to({0, 0, 10}));
    EXPECT_FALSE(guard.brain->enabled()) << "frozen";
    EXPECT_FALSE(guard.body->enabled());
    EXPECT_TRUE(zone->spent());
    EXPECT_TRUE(errors().empty()) << errors().front();
}

}  // namespace
}  // namespace kit_test

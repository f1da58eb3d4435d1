// The minimap: a followed target and the map items around it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/packages/minimap/MapItem.h"
#include "platform/packages/minimap/Minimap.h"
#include "platform/reflect/Path.h"
#include "support/EngineFixture.h"

namespace uw::testing {
namespace {

class MinimapTest : public EngineTest {
public:
    Minimap* map = nullptr;
    GameObject *player = nullptr, *car = nullptr, *gunman = nullptr, *goal = nullptr, *far = nullptr;

    // Player at the origin facing +x; its car 10 m north, a gunman 20 m
    // east, the goal 30 m south, a hideout 80 m away.
    void SetUp() override {
        // The order of creation matters: the lists expected in the tests follow it.
        run([&](Scene& s) {
            player = &item(s, "Player", {0, 0, 0}, "player", "white");
            player->transform().set_euler_angles({0, 90, 0});
            car = &item(s, "Car", {0, 0, 10}, "car", "blue");
            // Placed 5 m up, yet its distance counts as 20 because height is ignored.
            gunman = &item(s, "Gunman", {20, 5, 0}, "enemy", "red");
            goal = &item(s, "Goal", {0, 0, -30}, "goal", "yellow");
            far = &item(s, "Hideout", {80, 0, 0}, "goal", "yellow");
            map = &s.create_object("Minimap").add_component<Minimap>();
            map->range = 50;
            map->target = player;
        });
    }
    // The item is given no name of its own; the map entries are identified by the name of the
    // object.
    GameObject& item(Scene& s, const char* name, Vec3 at, const char* icon, const char* colour) {
        GameObject& o = s.create_object(name);
        o.transform().set_position(at);
        auto& m = o.add_component<MapItem>();
        m.icon = icon;
        m.colour = colour;
        return o;
    }
    // Asks the map afresh, so tests can change the scene and check the result without stepping the
    // engine.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const MapEntry& e : map->visible_items()) out.push_back(e.item->name());
        return out;
    }
    MapEntry entry(const char* name) const {
        for (const MapEntry& e : map->visible_items())
            if (e.item->name() == name) return e;
        // Marks the test as failed but lets it go on with an empty entry, so callers should read
        // plain values from it and not follow its item pointer.
        ADD_FAILURE() << name << " is not on the map";
        return {};
    }
};

TEST_F(MinimapTest, ListsWhatIsInRangeInTheOrderItWasMade) {
    EXPECT_EQ(names(), (std::vector<std::string>{"Player", "Car", "Gunman", "Goal"}));
    // Moving things around does not reorder the list.
    gunman->transform().set_position({1, 0, 1});
    EXPECT_EQ(names(), (std::vector<std::string>{"Player", "Car", "Gunman", "Goal"}));
    const MapEntry e = entry("Gunman");
    EXPECT_EQ(e.icon, "enemy");
    EXPECT_EQ(e.colour, "red");
    // Exactly at the range counts; height does not.
    gunman->transform().set_position({0, 40, 50});
    // The gunman is 40 m up and 50 m north. Measured in space that would be about 64 m and out of
    // range.
    EXPECT_FLOAT_EQ(entry("Gunman").distance, 50);
    gunman->transform().set_position({0, 0, 50.01f});
    EXPECT_EQ(names(), (std::vector<std::string>{"Player", "Car", "Goal"}));
}

TEST_F(MinimapTest, NorthUpOrTurnedWithTheTargetsHeading) {
    // World x and z become map x and y. Turned with a target facing east, what is ahead points up:
    // the gunman in the east moves to {0, 20} and the car in the north to the left at {-10, 0}.
    // Headings lose the target's 90 and wrap into 0 to 360, so 0 becomes 270.
    const struct {
        bool rotate;
        const char* item;
        Vec2 at;
        float heading;
    } cases[] = {
        {false, "Car", {0, 10}, 0},    {false, "Gunman", {20, 0}, 0}, {false, "Goal", {0, -30}, 0},
        {false, "Player", {0, 0}, 90}, {true, "Car", {-10, 0}, 270},  {true, "Gunman", {0, 20}, 270},
        {true, "Goal", {30, 0}, 270},  {true, "Player", {0, 0}, 0},
    };
    for (auto c : cases) {
        map->rotate_with_target = c.rotate;
        const MapEntry e = entry(c.item);
        EXPECT_NEAR(e.position.x, c.at.x, 1e-4) << c.item << " " << c.rotate;
        EXPECT_NEAR(e.position.y, c.at.y, 1e-4) << c.item << " " << c.rotate;
        EXPECT_NEAR(e.heading, c.heading, 1e-3) << c.item << " " << c.rotate;
    }
}

TEST_F(MinimapTest, HiddenShownDestroyedAndInactiveItems) {
    // Hiding the item, disabling it and deactivating its object each take it off the list at once,
    // without a step.
    gunman->get_component<MapItem>()->hide();
    car->get_component<MapItem>()->set_enabled(false);
    goal->set_active(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"Player"}));
    gunman->get_component<MapItem>()->show();
    goal->set_active(true);
    // Items that come back take their old places, while the car stays off because its item is
    // still disabled.
    EXPECT_EQ(names(), (std::vector<std::string>{"Player", "Gunman", "Goal"}));

    gunman->get_component<MapItem>()->destroy_item();
    // Gone from the map before the step that removes the component itself, so no entry points to
    // an item about to go.
    EXPECT_EQ(names(), (std::vector<std::string>{"Player", "Goal"}));
    engine.step();
    EXPECT_EQ(gunman->get_component<MapItem>(), nullptr);
    EXPECT_TRUE(gunman->active_self());  // the object stays
    engine.destroy(*goal);
    engine.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"Player"}));
}

TEST_F(MinimapTest, TheFollowedTargetSwitchesAtAnyTime) {
    // Distances now count from the car at z = 10, so the goal at z = -30 is 40 m away.
    map->set_target(car);  // the player gets in
    map->rotate_with_target = true;
    // Hiding the items of the player and the car does not stop the map from following either of
    // them.
    player->get_component<MapItem>()->hide();
    car->get_component<MapItem>()->hide();
    EXPECT_EQ(names(), (std::vector<std::string>{"Gunman", "Goal"}));
    EXPECT_FLOAT_EQ(entry("Goal").distance, 40);
    EXPECT_NEAR(entry("Goal").position.y, -40, 1e-4);  // the car faces north
    map->set_target(player);                           // and out again
    player->get_component<MapItem>()->show();
    car->get_component<MapItem>()->show();
    EXPECT_EQ(names(), (std::vector<std::string>{"Player", "Car", "Gunman", "Goal"}));
    // A target that is gone leaves an empty map rather than a stale centre.
    engine.destroy(*player);
    engine.step();
    // The car, the gunman and the goal still exist, so the list is empty because of the lost
    // target alone.
    EXPECT_TRUE(map->visible_items().empty());
}

TEST_F(MinimapTest, ItemsMadeAndDestroyedOverAndOverDoNotPileUp) {
    for (int i = 0; i < 500; ++i) {
        GameObject& o = engine.active_scene()->create_object("Traffic");
        o.add_component<MapItem>().icon = "car";
        engine.destroy(o);
        // The step carries out the destruction, so one short-lived item at most is alive at a
        // time.
        engine.step();
    }
    // Five items are alive here. The bound leaves room for entries cleared away later, but not for
    // 500 that were kept.
    EXPECT_LT(engine.service<MapItems>().size(), 64u);
    // Clearing out dead entries must not disturb the order of the living ones.
    EXPECT_EQ(names(), (std::vector<std::string>{"Player", "Car", "Gunman", "Goal"}));
}

TEST_F(MinimapTest, ScenariosSwitchTheTargetAndReadTheMap) {
    // An empty text means the operation was found and ran.
    EXPECT_EQ(engine.call_operation(*map, "SetTarget", Value(far)), "");
    Place p;
    ASSERT_EQ(resolve_path(map, map->type(), ".visibleCount", p), "");
    EXPECT_EQ(p.get().as_int(), 1);  // the hideout itself: the gunman is 60 m away
    EXPECT_EQ(engine.call_operation(*gunman->get_component<MapItem>(), "Hide", {}, nullptr, false), "");
    // p is used again and now refers to the gunman's item, read by name just after it was hidden
    // by name.
    ASSERT_EQ(resolve_path(gunman->get_component<MapItem>(), MapItem::static_type(), ".onMap", p), "");
    EXPECT_FALSE(p.get().as_bool());
}

}  // namespace
}  // namespace uw::testing

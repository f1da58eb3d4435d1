// Civilians walking the street: between target points on the navigation
// mesh, and straight ahead, turning where the way is blocked.

#include <cmath>
#include <set>

#include "support/CombatFixture.h"

namespace combat_test {
namespace {

// Tests place a street through the helpers below and then read the walker's state back. `points`
// is the list they share: a test fills it inside the `street` callback, before the walker is
// created, and its order gives meaning to the indices compared later. It holds raw pointers into
// the scene, so a test that builds several streets refills it for each one.
class Civilians : public CombatTest {
protected:
    Civilian c;
    std::vector<GameObject*> points;

    // The agent knows a destination, not an index, so the position is looked up in `points`, with
    // a millimetre of tolerance. The result is -1 when no point lies there, and the lower index
    // when two points coincide.
    int32_t point_at(Vec3 p) const {
        for (size_t i = 0; i < points.size(); ++i)
            if (uw::distance(points[i]->transform().position(), p) < 1e-3f) return static_cast<int32_t>(i);
        return -1;
    }
    int32_t heading_for() const { return point_at(c.agent->destination()); }

    // A walker on the navigation mesh with Papolation and nothing else.
    Papolation& plain_walker(Scene& s, Vec3 at) {
        GameObject& o = s.create_object("Walker");
        o.transform().set_position(at);
        o.add_component<uw::NavAgent>().acceleration = 0;
        o.add_component<uw::CharacterController>().radius = 0.3f;
        Papolation& p = o.add_component<Papolation>();
        // Copying in the same order lets `currentPosition` index `points` as well as the walker's
        // own list.
        for (GameObject* t : points) p.TargetPoiints.push_back(t);
        return p;
    }

    // A straight walker with its probe 0.5 to 1.5 ahead at chest height.
    PapulationScript& straight_walker(Scene& s, Vec3 at, Vec3 euler = {}, bool probe = true) {
        GameObject& o = s.create_object("Straight");
        o.transform().set_position(at);
        o.transform().set_euler_angles(euler);
        o.add_component<uw::CharacterController>().radius = 0.3f;
        if (probe) {
            // Both probe ends are children of the walker, so their local offsets turn with it and
            // the probe stays ahead on any heading.
            s.create_object("start", &o).transform().set_local_position({0, 1, 0.5f});
            s.create_object("end", &o).transform().set_local_position({0, 1, 1.5f});
        }
        return o.add_component<PapulationScript>();
    }
    static void wall(Scene& s, const char* name, Vec3 at, Vec3 size) {
        GameObject& w = s.create_object(name);
        w.transform().set_position(at);
        w.add_component<uw::BoxCollider>().size = size;
    }
    static float yaw_of(const PapulationScript& w) { return w.transform().euler_angles().y; }
    // Adding 720 keeps the argument of `fmod` positive, so the result lies from 0 up to 360. From
    // 350 to 80: 80 - 350 + 720 = 450, which leaves 90.
    static float turn(float from, float to) { return std::fmod(to - from + 720.0f, 360.0f); }
};

TEST_F(Civilians, ACivilianWithTwoPointsGoesBackAndForthBetweenThem) {
    street([&](Scene& s) {
        points = {&civilian_point(s, "A", {-8, 0, 0}), &civilian_point(s, "B", {8, 0, 0})};
        c = civilian(s, {0, 0, 4}, points);
        c.agent->speed = 8;
    });
    std::vector<int32_t> legs{heading_for()};
    ASSERT_NE(legs.back(), -1) << "a civilian sets off at once";
    EXPECT_EQ(legs.back(), c.walk->currentPosition);
    // The bound of 1500 frames ends the loop if the walker gets stuck; the size assertion after it
    // then fails instead of the test hanging.
    for (int frame = 0; frame < 30 * 50 && legs.size() < 6; ++frame) {
        frames(1);
        if (heading_for() != legs.back()) legs.push_back(heading_for());
    }
    ASSERT_EQ(legs.size(), 6u);
    // `1 - leg` swaps 0 and 1. A destination that matched no point would be recorded as -1 and
    // fail here too.
    for (size_t i = 1; i < legs.size(); ++i) EXPECT_EQ(legs[i], 1 - legs[i - 1]) << "leg " << i;
}

TEST_F(Civilians, PassingAnotherPointSendsItAnywhereButWhereItWasSentEvenToThatPoint) {
    std::set<int32_t> sent_to;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        forget();
        Papolation* w = nullptr;
        street([&](Scene& s) {
            points = {&civilian_point(s, "West", {-10, 0, 0}), &civilian_point(s, "Middle", {0, 0, 0}),
                      &civilian_point(s, "East", {10, 0, 0})};
            w = &plain_walker(s, {-5, 0, 0});
            w->game_object().get_component<uw::NavAgent>()->speed = 4;
        });
        engine.random().reseed(seed);
        seconds(1);
        EXPECT_FALSE(w->me->has_path()) << "a walker that is no civilian waits for a point";
        // The leg is set up by hand, index and destination together, because this walker does not
        // start off by itself.
        w->currentPosition = 2;
        ASSERT_TRUE(w->me->set_destination(points[2]->transform().position()));
        // From x = -5 at speed 4, two seconds cover about 8 units: past the middle point at 0 but
        // well short of East at 10, so just one new choice is made.
        seconds(2);  // across the middle point's volume
        EXPECT_NE(w->currentPosition, 2);
        EXPECT_EQ(point_at(w->me->destination()), w->currentPosition);
        sent_to.insert(w->currentPosition);
    }
    // One seed shows a single choice, so the claim rests on the union over twelve. The exact set
    // also rules out 2, the point it was being sent to.
    EXPECT_EQ(sent_to, (std::set<int32_t>{0, 1})) << "the point just entered is one of the choices";
}

TEST_F(Civilians, AWalkerWithFewerThanTwoPointsHeadsForItsOnlyOneOrStands) {
    for (size_t count : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(std::to_string(count) + " points");
        forget();
        engine.log().clear();
        street([&](Scene& s) {
            // The point is created in both cases and only listed in one, so a walker that stands
            // still does so because of its empty list, not because the street has no point.
            GameObject& only = civilian_point(s, "Only", {6, 0, 10});
            points.clear();
            if (count == 1) points.push_back(&only);
            c = civilian(s, {0, 0, 10}, points);
            c.agent->speed = 6;
        });
        EXPECT_EQ(c.agent->has_path(), count == 1);
        seconds(3);  // long enough to reach it and stand in its volume
        const Vec3 stands_at = count == 1 ? Vec3{6, 0, 10} : Vec3{0, 0, 10};
        EXPECT_LT(uw::distance(c.root->transform().position(), stands_at), 0.5f);
        EXPECT_EQ(c.walk->currentPosition, 0);
        EXPECT_EQ(logged_starting("Papolation on \"Civ\": "), 1u) << "the scene author hears of it";
        EXPECT_TRUE(errors().empty());
    }
}

TEST_F(Civilians, AStraightWalkerSetsOffOnOneOfFourHeadingsUpright) {
    std::set<int> turns;
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        forget();
        // Reseeding comes before the street is built, because the heading is read straight
        // afterwards with no frame run in between.
        engine.random().reseed(seed);
        PapulationScript* w = nullptr;
        street([&](Scene& s) { w = &straight_walker(s, {20, 0, 0}, {20, 30, 10}); });
        const Vec3 e = w->transform().euler_angles();
        // Euler angles may come back just below 360. Shifting by 180 around the `fmod` turns
        // 359.9995 into -0.0005, so both sides of zero pass.
        EXPECT_NEAR(std::fmod(e.x + 180, 360) - 180, 0, 1e-3f) << "no pitch left";
        EXPECT_NEAR(std::fmod(e.z + 180, 360) - 180, 0, 1e-3f) << "no roll left";
        // A turn of 359.999 rounds to 360, and the remainder folds it back to 0. Turns are
        // measured from the yaw of 30 given at creation.
        const int t = static_cast<int>(std::lround(turn(30, e.y))) % 360;
        EXPECT_TRUE(t == 0 || t == 90 || t == 180 || t == 270) << t;
        turns.insert(t);
    }
    EXPECT_EQ(turns, (std::set<int>{0, 90, 180, 270}));
}

TEST_F(Civilians, AStraightWalkerGoesAtItsSpeedWithoutFalling) {
    PapulationScript* w = nullptr;
    street([&](Scene& s) { w = &straight_walker(s, {0, 3, 0}); });
    w->moveSpeed = 4;
    const Vec3 from = w->transform().position();
    // The heading is random and no seed is fixed, so the distance is measured along whatever
    // forward the walker ended up with.
    const Vec3 ahead = w->transform().forward();
    seconds(1);
    const Vec3 moved = w->transform().position() - from;
    EXPECT_NEAR(moved.y, 0, 1e-4f);
    EXPECT_NEAR(uw::dot(moved, ahead), 4, 0.1f);
}

TEST_F(Civilians, AStraightWalkerBoxedInTurnsNinetyDegreesEveryFrame) {
    PapulationScript* w = nullptr;
    street([&](Scene& s) {
        // Away from the player, who stands at the origin.
        w = &straight_walker(s, {20, 0, 0});
        // The inner face of each wall is 1.2 - 0.1 = 1.1 from the walker, inside the probe's reach
        // of 0.5 to 1.5, so each of the four headings is blocked.
        wall(s, "North", {20, 1, 1.2f}, {3, 2, 0.2f});
        wall(s, "South", {20, 1, -1.2f}, {3, 2, 0.2f});
        wall(s, "East", {21.2f, 1, 0}, {0.2f, 2, 3});
        wall(s, "West", {18.8f, 1, 0}, {0.2f, 2, 3});
    });
    float yaw = yaw_of(*w);
    for (int i = 0; i < 8; ++i) {
        frames(1);
        EXPECT_NEAR(turn(yaw, yaw_of(*w)), 90, 1e-2f) << "frame " << i;
        // The next turn is measured from here, so a skipped or doubled turn shows in its own
        // frame; eight frames make two full circles.
        yaw = yaw_of(*w);
        ASSERT_TRUE(w->hit.collider);
    }
}

TEST_F(Civilians, AStraightWalkerWithoutItsProbeSaysSoOnceAndStands) {
    PapulationScript* w = nullptr;
    street([&](Scene& s) { w = &straight_walker(s, {20, 0, 0}, {}, false); });
    const Vec3 from = w->transform().position();
    seconds(1);
    // A whole second of frames has run, so a count of one shows that the message is not repeated.
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(w->transform().position(), from);
}

}  // namespace
}  // namespace combat_test

// The missions' street life as a player meets it: civilians that walk on
// and on (round each other where their ways meet, never to a standstill at
// a point), on the pavements and over the crossings, and road traffic
// that brakes for whoever stands in its lane.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/City.h"
#include "content/Content.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/packages/traffic/TrafficLane.h"
#include "platform/ui/Button.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "support/GameFixture.h"

namespace {

using uw::Vec3;

class MissionStreets : public uw::testing::GameTest {
protected:
    MissionStreets() {
        register_content(engine);
        LevelManager::Instance.reset();
    }
    ~MissionStreets() override { LevelManager::Instance.reset(); }

    // The mission as vehicle selection leaves it, its briefing closed; the
    // friend of mission 1 paid long ago, so no story holds it up.
    void start_mission(int32_t level, uint64_t seed) {
        reinstall_game();
        engine.random().reseed(seed);
        store.set_int("isFriendDone", 100);
        LevelManager::Instance.reset();
        GameManager::Instance().CurrentLevel = level;
        Preferences::Instance().set_CurrentPlayer(1);
        engine.load_scene(4);
        engine.step();
        engine.run_for(0.7);
        auto* close = find("Canvas/WholeInstruction/Mission" + std::to_string(level) + "/Close")
                          .get_component<uw::Button>();
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->click(), "");
        engine.step();
    }
    uw::GameObject& find(const std::string& path) {
        uw::GameObject* o = engine.active_scene()->find_path(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
};

// Off the roads, or on one only where it meets a cross street: walking
// over at the corner, as people do.
// A walker stepping round another on a narrow pavement may put a foot on
// the kerb.
constexpr float kKerb = 0.3f;  // metres
bool on_pavement_or_crossing(Vec3 p) {
    auto near_a_street = [](float v, float within) {
        for (int k = 0; k <= city::kBlocks; ++k)
            if (std::fabs(v - city::street(k)) < within) return true;
        return false;
    };
    const float road = city::kRoadHalf - kKerb, corner = city::kRoadHalf + city::kPavement;
    if (near_a_street(p.x, road) && !near_a_street(p.z, corner)) return false;
    if (near_a_street(p.z, road) && !near_a_street(p.x, corner)) return false;
    return true;
}

TEST_F(MissionStreets, CiviliansWalkOnAndOnAlongThePavementsAndOverTheCrossings) {
    const struct {
        int32_t level;
        std::vector<std::string> people;
        bool meet;  // their ways cross, head-on
    } cases[] = {
        {1, {"Levels/Level1/Street/Civilian1", "Levels/Level1/Street/Civilian2"}, false},
        {5, {"Levels/Level5/People/Civilian1", "Levels/Level5/People/Civilian2"}, true},
        {7, {"Levels/Level7/People/Stroller1", "Levels/Level7/People/Stroller2"}, false},
    };
    constexpr float kStill = 0.1f;   // metres per second: standing
    constexpr float kMoment = 0.5f;  // seconds
    constexpr double kWatch = 60;    // seconds of game time
    constexpr uint64_t kSeeds = 3;   // where each civilian first heads, and so where they meet
    for (const auto& c : cases)
        for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
            SCOPED_TRACE("mission " + std::to_string(c.level) + ", seed " + std::to_string(seed));
            start_mission(c.level, seed);
            struct Watched {
                uw::GameObject* o;
                Vec3 last;
                float still = 0, longest_still = 0, walked = 0;
            };
            std::vector<Watched> people;
            for (const std::string& path : c.people) {
                uw::GameObject& o = find(path);
                ASSERT_TRUE(o.active_in_hierarchy()) << path;
                people.push_back({&o, o.transform().position()});
            }
            float closest = 1e9f;
            const double end = engine.time() + kWatch;
            while (engine.time() < end) {
                engine.step();
                const float dt = engine.delta_time();
                for (Watched& w : people) {
                    const Vec3 at = w.o->transform().position();
                    const float moved = uw::distance(at, w.last);
                    w.walked += moved;
                    w.still = moved < kStill * dt ? w.still + dt : 0;
                    w.longest_still = std::max(w.longest_still, w.still);
                    w.last = at;
                    ASSERT_TRUE(on_pavement_or_crossing(at))
                        << w.o->name() << " in the road at " << uw::to_text(at) << ", " << engine.time()
                        << " s";
                }
                Vec3 d = people[0].last - people[1].last;
                d.y = 0;
                closest = std::min(closest, d.length());
            }
            for (const Watched& w : people) {
                EXPECT_LE(w.longest_still, kMoment) << w.o->name() << " stood still";
                EXPECT_GT(w.walked, 0.8f * 1.2f * kWatch) << w.o->name() << " walked on at about its pace";
            }
            EXPECT_GE(closest, 0.65f) << "they stepped round each other";
            if (c.meet) {
                EXPECT_LT(closest, 2.0f) << "their ways did cross";
            }
        }
}

TEST_F(MissionStreets, TrafficBrakesForSomeoneInItsLaneAndPassesThoseOnThePavement) {
    // The street z = 0 in the Bank Quarter: a traffic car sent down its
    // eastbound lane (z = -2) toward someone standing at x = -80.
    const struct {
        const char* who;
        const char* path;
        float off;  // metres north of the lane's middle
        bool in_the_way;
    } cases[] = {
        {"a civilian in the middle of the lane", "Levels/Level5/People/Civilian1", 0, true},
        {"a civilian off the middle, level with the car's side", "Levels/Level5/People/Civilian1", 0.9f,
         true},
        {"the player on foot, off the middle the other way", "Players/Player1/Character", -0.8f, true},
        {"a civilian on the pavement", "Levels/Level5/People/Civilian1", -3.5f, false},
    };
    constexpr float kLane = -2, kStands = -80;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        start_mission(5, 1);
        uw::GameObject& person = find(c.path);
        const Vec3 at{kStands, 0, kLane + c.off};
        if (auto* agent = person.get_component<uw::NavAgent>()) {
            agent->stop();
            agent->warp(at);
        } else {
            person.transform().set_position(at);
        }
        auto* car = find("City/Traffic/Traffic01").get_component<uw::TrafficCar>();
        auto* lane = find("City/Roads/EastWest3").get_component<uw::TrafficLane>();
        ASSERT_NE(car, nullptr);
        ASSERT_NE(lane, nullptr);
        car->place(*lane, 30);  // at x = -92, heading east at its cruising speed
        car->game_object().set_active(true);
        float slowest = car->cruise_speed;
        for (int frame = 0; frame < 60 * 6; ++frame) {
            engine.step();
            slowest = std::min(slowest, car->speed());
        }
        const Vec3 person_now = person.transform().position();
        EXPECT_LT(uw::distance(person_now, at), 0.05f) << "left where it stood: " << uw::to_text(person_now);
        const float front = car->transform().position().x + car->size.z / 2;
        if (c.in_the_way) {
            EXPECT_FLOAT_EQ(car->speed(), 0);
            EXPECT_LT(front, kStands - 1) << "stopped short";
            EXPECT_GT(front, kStands - 5) << "close behind, not far off";
        } else {
            EXPECT_FLOAT_EQ(slowest, car->cruise_speed) << "it never braked";
            EXPECT_GT(front, kStands + 20) << "drove on past";
        }
    }
}

}  // namespace

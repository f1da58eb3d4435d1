// The walkthrough steps the missions are written with, played by the bot
// on the game's own mission scene through the player's inputs alone: a
// motorbike taken, ridden and left; the parked car and a car of the road
// traffic taken, driven and left; waits, touches, and the steps a replay
// skips.

#include "app/autoplay/Walkthroughs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/autoplay/Autoplay.h"
#include "app/autoplay/Skills.h"
#include "content/Content.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactListener.h"
#include "platform/physics/Physics.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "support/GameFixture.h"

// Writes down every building, wall or prop of the city its vehicle runs
// into while it is driven (it carries the player's tag then).
class Scrapes : public uw::Component, public uw::ContactListener {
    UW_COMPONENT(Scrapes)
public:
    std::vector<std::string> hits;
    void on_collision_enter(const uw::Collision& c) override {
        if (game_object().tag() != "Player") return;
        const uw::GameObject* o = c.game_object();
        for (const uw::GameObject* up = o; up; up = up->parent())
            if (up->name() == "Buildings" || up->name() == "Yards" || up->name() == "CityWall") {
                hits.push_back(o->name() + " at " + uw::to_text(game_object().transform().position()));
                return;
            }
    }
};
UW_DESCRIBE(Scrapes, uw::Component) {}

namespace {

using autoplay::StepResult;
using autoplay::WalkStep;
namespace step = autoplay::step;

float flat_distance(uw::Vec3 a, uw::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class Steps : public uw::testing::GameTest {
protected:
    Steps() {
        engine.set_frame_time(autoplay::kFrameTime);
        register_content(engine);
        LevelManager::Instance.reset();
    }
    ~Steps() override { LevelManager::Instance.reset(); }

    // The mission placed, as a player finds it after the briefing's Play.
    void start_mission(int32_t level) {
        GameManager::Instance().CurrentLevel = level;
        Preferences::Instance().set_CurrentPlayer(1);
        engine.load_scene(4);
        engine.step();
        engine.run_for(0.7);
        ASSERT_EQ(bot.click("Canvas/WholeInstruction/Mission" + std::to_string(level) + "/Close"), "");
        engine.step();
    }
    StepResult play(const WalkStep& s, double seconds = 60) {
        return autoplay::play_step(bot, s, seconds, [] { return false; });
    }
    uw::Vec3 at(const std::string& path) { return bot.find(path)->transform().position(); }
    uw::Vec3 player_at() { return bot.find("Players/Player1/Character")->transform().position(); }

    autoplay::Bot bot{engine};
};

TEST_F(Steps, AMotorbikeIsTakenRiddenAcrossTheDistrictAndLeft) {
    start_mission(2);
    const StepResult in = play(step::take_bike("Vehicles/Bike2", "get on the bike"));
    ASSERT_TRUE(in.done) << in.why;
    auto* bike = bot.find("Vehicles/Bike2")->get_component<uw::MotorbikeController>();
    EXPECT_TRUE(bike->enabled()) << "the bot rides it";
    EXPECT_EQ(bot.player(), nullptr) << "nobody on foot";

    const uw::Vec3 to{44, 0, 30};  // the district's north-west corner, round the blocks
    const StepResult there = play(step::ride(to, 5, "ride to the corner"));
    ASSERT_TRUE(there.done) << there.why;
    EXPECT_LT(flat_distance(at("Vehicles/Bike2"), to), 5.5f);

    const StepResult off = play(step::get_out("get off"));
    ASSERT_TRUE(off.done) << off.why;
    EXPECT_FALSE(bike->enabled());
    ASSERT_NE(bot.player(), nullptr);
    EXPECT_LT(flat_distance(player_at(), to), 6.0f) << "on foot where the bike stopped";
}

TEST_F(Steps, ThePlayerDrivesTheParkedCarAndThenTakesOverACarOfTheTraffic) {
    start_mission(3);
    ASSERT_TRUE(play(step::take_car("Vehicles/Car", "get into the car")).done);
    const uw::Vec3 to{-5, 0, -82};
    const StepResult there = play(step::drive(to, 5, "drive up the street"));
    ASSERT_TRUE(there.done) << there.why;
    EXPECT_LT(flat_distance(at("Vehicles/Car"), to), 5.5f);
    ASSERT_TRUE(play(step::get_out("get out")).done);
    ASSERT_NE(bot.player(), nullptr);

    // Away from the car, a traffic car hands over to the drivable car,
    // which takes its place on the road.
    ASSERT_TRUE(play(step::reach(uw::Vec3{-5, 0, -50}, 1, "walk up the street")).done);
    const uw::Vec3 parked = at("Vehicles/Car");
    const StepResult taken = play(step::take_traffic("take a car of the traffic"), 120);
    ASSERT_TRUE(taken.done) << taken.why;
    EXPECT_TRUE(bot.find("Vehicles/Car")->get_component<uw::CarController>()->player_control());
    EXPECT_EQ(bot.player(), nullptr);
    EXPECT_GT(flat_distance(at("Vehicles/Car"), parked), 1) << "moved into the traffic car's place";
}

TEST_F(Steps, WaitsTouchesAndTheStepsAReplaySkips) {
    start_mission(2);
    const double t = bot.time();
    ASSERT_TRUE(play(step::wait(2, "wait")).done);
    EXPECT_NEAR(bot.time() - t, 2, 0.05);

    // The pause panel: touched open, waited for, and closed again.
    ASSERT_TRUE(play(step::click("Canvas/HUD/Pause", "pause")).done);
    ASSERT_TRUE(play(step::wait_shown("Canvas/Pause", 1, "the pause panel")).done);
    const StepResult stuck = play(step::wait_hidden("Canvas/Pause", 0.5, "the pause panel gone"));
    EXPECT_FALSE(stuck.done);
    EXPECT_EQ(stuck.why, "Canvas/Pause is still on show");
    ASSERT_TRUE(play(step::click("Canvas/Pause/Resume", "resume")).done);
    ASSERT_TRUE(play(step::wait_hidden("Canvas/Pause", 1, "the pause panel gone")).done);
    EXPECT_EQ(play(step::click("Canvas/Pause/Resume", "resume again")).why,
              "Canvas/Pause/Resume is not on show");

    // A step for what is not on show is passed over, whatever it would do.
    const uw::Vec3 from = player_at();
    EXPECT_TRUE(play(step::when("Canvas/Pause", step::reach(uw::Vec3{45, 0, 30}, 1, "walk"))).done);
    EXPECT_LT(flat_distance(player_at(), from), 0.1f);
    EXPECT_FALSE(play(step::get_out("get out on foot")).done);
}

// The routes the missions drive, by the bot's hands: round the corners of
// the city's streets and in through the compound's gate, never into a
// building, a wall or a prop.
TEST_F(Steps, TheBotDrivesTheMissionsRoutesWithoutTouchingABuilding) {
    for (const int mission : {3, 8, 9}) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        reinstall_game();
        LevelManager::Instance.reset();
        start_mission(mission);
        std::vector<Scrapes*> scrapes;
        for (uw::GameObject* v : bot.find("Vehicles")->children())
            if (v->tag() == "Vehicle") scrapes.push_back(&v->add_component<Scrapes>());
        for (const WalkStep& s : autoplay::walkthrough_for(mission)->steps) {
            const StepResult r = autoplay::play_step(
                bot, s, 120, [] { return GameManager::Instance().GameStatus.has_value(); });
            ASSERT_TRUE(r.done) << s.say << ": " << r.why;
        }
        engine.run_for(3);
        EXPECT_EQ(GameManager::Instance().GameStatus.value_or(""), "Win");
        std::vector<std::string> hits;
        for (const Scrapes* sc : scrapes) hits.insert(hits.end(), sc->hits.begin(), sc->hits.end());
        EXPECT_EQ(hits, std::vector<std::string>{});
    }
}

// The terminal's way of driving: the steering only ever a key press, half
// a second of full steer (a correction, not a turn), the pedals keys held.
// Mission 9's car goes out of the garage lot, up the street, round the
// corner and in through the compound's gate so, touching nothing.
TEST_F(Steps, KeyPressesAloneDriveMission9sCarIntoTheCompound) {
    start_mission(9);
    auto& scrapes = bot.find("Vehicles/Car2")->add_component<Scrapes>();
    ASSERT_TRUE(play(step::take_car("Vehicles/Car2", "get into the car")).done);
    auto* car = bot.find("Vehicles/Car2")->get_component<uw::CarController>();
    autoplay::DriveTo drive(*car, at("Levels/Level9/Compound/carParked"), 2);
    drive.by(autoplay::DriveTo::Hands::Keys);
    float stick = 0;
    int presses = 0;
    double down_since = -1, longest = 0;
    const uw::Input& input = engine.service<uw::Input>();
    const autoplay::Progress p = autoplay::run(bot, drive, 120, [&] {
        stick = std::max(stick, std::fabs(bot.stick().x));
        const bool down = input.button_held(car->left_button) || input.button_held(car->right_button);
        if (down && down_since < 0) {
            ++presses;
            down_since = bot.time();
        }
        if (!down && down_since >= 0) {
            longest = std::max(longest, bot.time() - down_since);
            down_since = -1;
        }
        return GameManager::Instance().GameStatus.has_value();
    });
    EXPECT_EQ(p, autoplay::Progress::Done) << drive.why();
    EXPECT_EQ(GameManager::Instance().GameStatus.value_or(""), "Win");
    EXPECT_EQ(stick, 0) << "the stick never steered";
    EXPECT_GT(presses, 6) << "a few presses for each corner";
    EXPECT_LT(longest, 0.55) << "each half a second";
    EXPECT_EQ(scrapes.hits, std::vector<std::string>{});
}

}  // namespace

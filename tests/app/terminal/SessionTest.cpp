// Real-time play as a player meets it: the game's own scenes drawn into a
// grid, keys and clicks, the time that passes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>

#include "app/terminal/Session.h"
#include "content/Content.h"
#include "content/kit/Stage.h"
#include "mission/LevelManager.h"
#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualButton.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/packages/onfoot/ShootableWeapon.h"
#include "platform/packages/traffic/TrafficCar.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "profile/GameCurrency.h"
#include "profile/GameManager.h"
#include "profile/TestHooks.h"
#include "support/Probe.h"
#include "vehicles/VehicleEnter.h"

namespace {

using terminal::Key;
using terminal::KeyPress;

// A dialog line typed a character at a time in real time, and its Next
// control, the way the story dialog panel types.
class Typer : public uw::Component {
    UW_COMPONENT(Typer)
public:
    uw::Ref<uw::Text> text;
    std::string line = "Bring the bag to the docks.";
    int32_t lines_read = 0;

    void btnNext() {
        ++lines_read;
        shown_ = 0;
    }
    void on_frame() override {
        const double now = uw::engine().real_time();
        if (shown_ < line.size() && now - last_ >= 0.1) {
            ++shown_;
            last_ = now;
        }
        if (text) text->text = line.substr(0, shown_);
    }

private:
    size_t shown_ = 0;
    double last_ = 0;
};

UW_DESCRIBE(Typer, uw::Component) {
    d.field("text", &Typer::text).field("line", &Typer::line).op("btnNext", &Typer::btnNext);
}

uw::GameObject& element(uw::Scene& s, uw::GameObject* parent, const std::string& name, uw::Vec2 at) {
    uw::GameObject& o = s.create_object(name, parent);
    auto& r = o.add_component<uw::UiRect>();
    r.anchored_position = at;
    r.size = {100, 40};
    return o;
}

uw::Button& captioned(uw::Scene& s, uw::GameObject* parent, const std::string& caption, uw::Vec2 at) {
    uw::GameObject& o = element(s, parent, caption, at);
    element(s, &o, "Label", {}).add_component<uw::Text>().text = caption;
    return o.add_component<uw::Button>();
}

// The settings in memory, on a disk that can fill up: while it is full,
// every flush fails the way the disk store's does.
class DiskThatFills : public uw::MemoryStore {
public:
    bool full = false;
    void flush() override {
        MemoryStore::flush();
        ++status_.flushes;
        status_.failing = full;
        if (full) {
            ++status_.failed_flushes;
            status_.error = "could not save the settings to settings.save: No space left on device";
        }
    }
    uw::SaveStatus save_status() const override { return status_; }

private:
    uw::SaveStatus status_;
};

class SessionTest : public ::testing::Test {
protected:
    SessionTest() {
        forget_profile_singletons_for_tests();
        auto store = std::make_unique<DiskThatFills>();
        disk = store.get();
        engine.install<uw::SettingsStore>(std::move(store));
        // A player who has met the friend of the first mission: it opens
        // on the gunfight, without the story so far.
        disk->set_int("isFriendDone", 100);
        register_content(engine);
    }
    ~SessionTest() override {
        session.reset();
        forget_profile_singletons_for_tests();
    }

    void start(int build_index) {
        engine.load_scene(build_index);
        session = std::make_unique<terminal::Session>(engine);
        run(0.2);
    }
    void start(std::unique_ptr<uw::Scene> scene) {
        engine.run_scene(std::move(scene));
        session = std::make_unique<terminal::Session>(engine);
        run(0.1);
    }
    // Real time passing, the screen drawn about thirty times a second.
    void run(double seconds) {
        const long steps = std::lround(seconds * 100);
        for (long k = 0; k < steps; ++k) {
            session->advance(0.01);
            if (k % 3 == 2) session->draw(grid);
        }
        session->draw(grid);
    }
    void key(char32_t c) { session->key(KeyPress::of(c)); }
    void key(Key k) { session->key({k, 0}); }
    bool shows(std::string_view s) const { return grid.contains(s); }
    std::string screen() const { return grid.to_text(); }
    // Into the first mission, past its briefing.
    void into_mission() {
        start(4);
        run(1);
        ASSERT_TRUE(shows("See your old friend up the street")) << screen();
        key(Key::Enter);
        run(0.2);
        ASSERT_TRUE(shows("] Pause")) << screen();
    }
    uw::Character& player() { return *session->hud().character; }
    float axis(std::string_view name) { return engine.service<uw::Input>().axis(name); }

    uw::Engine engine;
    DiskThatFills* disk = nullptr;
    std::unique_ptr<terminal::Session> session;
    terminal::Grid grid{100, 30};
};

TEST_F(SessionTest, MenusListOnlyWhatATouchCouldReachAndLockedButtonsShowAsSuch) {
    start(1);
    for (const char* b : {"[1] Play", "[2] Free coins", "[3] Shop", "[4] Rate us", "[6] Privacy policy"})
        EXPECT_TRUE(shows(b)) << b << "\n" << screen();

    // The rating panel opens over the menu: the menu's buttons are beneath
    // it and out of reach, and the numbers are the panel's.
    key(U'4');
    run(0.1);
    EXPECT_TRUE(shows("Enjoying Underworld?")) << screen();
    EXPECT_FALSE(shows("<b>")) << "rich text is drawn, not shown as tags\n" << screen();
    EXPECT_FALSE(shows("Free coins")) << screen();
    EXPECT_TRUE(shows("[1] Star1")) << screen();

    // A locked mission is on show but does not respond.
    start(2);
    EXPECT_TRUE(shows("[2] Mission 2 (off)")) << screen();
    key(U'2');
    run(0.1);
    EXPECT_TRUE(shows("Mission 2 does not respond: the button is not interactable")) << screen();
    EXPECT_EQ(engine.active_scene_index(), 2);
}

TEST_F(SessionTest, TheHighlightMovesWithTabAndTheArrowsAndEnterClicksIt) {
    start(1);
    EXPECT_EQ(session->highlight(), 1) << "the first button takes the highlight";
    key(Key::Down);
    key(Key::Tab);
    key(Key::Up);
    key(Key::Down);
    EXPECT_EQ(session->highlight(), 3);
    key(Key::BackTab);
    key(Key::Right);
    key(Key::Enter);
    run(0.1);
    EXPECT_TRUE(shows("AutoMag II")) << "Enter clicked Shop\n" << screen();
}

TEST_F(SessionTest, ANumberPastNineTakesTwoDigitsAndOneDigitWaitsOnlyWhenItCould) {
    uw::testing::Probe* probe = nullptr;
    auto scene = std::make_unique<uw::Scene>(90, "Twelve");
    uw::GameObject& canvas = scene->create_object("Canvas");
    canvas.add_component<uw::Canvas>();
    probe = &canvas.add_component<uw::testing::Probe>();
    for (int32_t n = 1; n <= 12; ++n)
        captioned(*scene, &canvas, "B" + std::to_string(n), {-550.0f + 100.0f * static_cast<float>(n - 1), 0})
            .bind(canvas, "Probe", "Add", uw::Value(n));
    start(std::move(scene));

    key(U'1');
    key(U'2');
    EXPECT_EQ(probe->count, 12);
    key(U'1');
    run(0.3);
    EXPECT_EQ(probe->count, 12) << "a second digit may still come";
    run(0.5);
    EXPECT_EQ(probe->count, 13);
    key(U'3');  // no button 30 or more: at once
    EXPECT_EQ(probe->count, 16);
    key(U'0');
    run(0.1);
    EXPECT_TRUE(shows("there is no button 0 on the screen")) << screen();
}

TEST_F(SessionTest, AMissionShowsItsMapAndALabelledHudAndTheBriefingCoversThePauseButton) {
    start(4);
    run(1);
    EXPECT_TRUE(shows("See your old friend up the street")) << screen();
    EXPECT_TRUE(shows("[1] Play")) << screen();
    EXPECT_FALSE(shows("Pause")) << screen();
    key(Key::Enter);
    run(0.2);
    for (const char* s : {"Mission 1", "Time 00:0", "Coins $ 0", "Auto head-shot 0", "Auto-aim 5",
                          "Auto-reload 100 on", "Objectives 2", "Health [", "Pistol 12/12", "] Pause"})
        EXPECT_TRUE(shows(s)) << s << "\n" << screen();
    EXPECT_TRUE(shows("↑")) << screen();

    // The aid keys press the HUD's aid buttons: auto-aim goes on, and then
    // auto head-shot in its place.
    key(U'z');
    run(0.1);
    EXPECT_TRUE(shows("Auto-aim 5 on")) << screen();
    key(U'x');
    run(0.1);
    EXPECT_TRUE(shows("Auto-aim 5 on")) << "no auto head-shot charges: nothing changes\n" << screen();
    key(U'z');
    run(0.1);
    EXPECT_FALSE(shows("Auto-aim 5 on")) << "pressed again, auto-aim goes off\n" << screen();
}

TEST_F(SessionTest, TheHudsNumbersKeepTheirPlacesInTheirRowsWhateverLiesOverThemOnTheTouchScreen) {
    // Where each of the HUD's labelled numbers shows, in the rows above
    // the map.
    const auto places = [&] {
        std::vector<std::pair<int, int>> at;
        for (const char* label : {"Mission 1", "Time 00:", "Objectives 2", "Health [", "Pistol ", "Coins $ 0",
                                  "Auto head-shot 0", "Auto-aim 5", "Auto-reload 100"}) {
            int x = -1, y = -1;
            EXPECT_TRUE(grid.find(label, x, y)) << label << "\n" << screen();
            EXPECT_LT(y, 3) << label << " is in the HUD's rows\n" << screen();
            at.emplace_back(y, x);
        }
        return at;
    };
    start(4);
    run(1);
    // The briefing covers the middle of the touch screen, where the HUD's
    // elements sit; the terminal's rows still show every one of them.
    ASSERT_TRUE(shows("[1] Play")) << screen();
    const auto under_briefing = places();
    // Laid out one after another, none over another, in reading order.
    for (size_t k = 1; k < under_briefing.size(); ++k)
        EXPECT_LT(under_briefing[k - 1], under_briefing[k]) << k;
    key(Key::Enter);
    run(0.2);
    EXPECT_EQ(places(), under_briefing) << screen();
    key(Key::Escape);
    run(0.1);
    ASSERT_TRUE(shows("Paused")) << screen();
    EXPECT_EQ(places(), under_briefing) << screen();
}

TEST_F(SessionTest, MovementAndFireKeysHoldTheirInputsForAMomentAfterEachPress) {
    into_mission();
    const float start_z = player().transform().position().z;
    key(U'w');
    EXPECT_EQ(axis(uw::Input::kVertical), 1);
    run(0.3);
    EXPECT_EQ(axis(uw::Input::kVertical), 1) << "held while the terminal's repeat may still start";
    run(0.3);
    EXPECT_EQ(axis(uw::Input::kVertical), 0) << "let go";
    // Repeats keep it held; after the last one it ends soon.
    for (int k = 0; k < 20; ++k) {
        key(U'w');
        run(0.04);
    }
    EXPECT_EQ(axis(uw::Input::kVertical), 1);
    run(0.2);
    EXPECT_EQ(axis(uw::Input::kVertical), 0);
    EXPECT_GT(player().transform().position().z, start_z + 3) << "walked north";

    // Each press of D turns the player a step toward the east; S turns it
    // around.
    for (int k = 0; k < 8; ++k) {
        key(U'd');
        run(0.04);
    }
    run(0.3);
    EXPECT_GT(player().transform().forward().x, 0.95f);
    EXPECT_TRUE(shows("→")) << screen();
    key(U's');
    run(0.5);
    EXPECT_LT(player().transform().forward().x, -0.95f);
    EXPECT_TRUE(shows("←")) << screen();

    // One press of Space is one shot, with a flash beside the player.
    key(U' ');
    run(0.05);
    EXPECT_TRUE(shows("Pistol 11/12")) << screen();
    int x = 0, y = 0;
    ASSERT_TRUE(grid.find("←", x, y));
    EXPECT_EQ(grid.at(x - 1, y).ch, U'*') << screen();
    run(0.5);
    EXPECT_TRUE(shows("Pistol 11/12")) << screen();
    EXPECT_NE(grid.at(x - 1, y).ch, U'*');
}

TEST_F(SessionTest, TheWeaponKeyTakesUpTheNextGunAndTheHudFollowsIt) {
    engine.service<uw::SettingsStore>().set_int("Pistol2", 0);  // the AutoMag III, bought
    into_mission();
    EXPECT_TRUE(shows("Pistol 12/12 + 488")) << screen();
    EXPECT_TRUE(shows("] Weapon")) << "the HUD's button\n" << screen();
    key(U'c');
    run(0.1);
    EXPECT_TRUE(shows("AutoMag III 10/10 + 490")) << screen();
    EXPECT_FALSE(shows("Pistol 12/12")) << screen();
    key(U' ');
    run(0.5);  // the trigger let go
    EXPECT_TRUE(shows("AutoMag III 9/10 + 490")) << screen();
    key(U'r');  // reloads the gun in hand
    run(1.8);
    EXPECT_TRUE(shows("AutoMag III 10/10 + 489")) << screen();
    key(U'C');
    run(0.1);
    EXPECT_TRUE(shows("Pistol 12/12 + 488")) << "back round to the pistol, as it was left\n" << screen();

    // Under the pause panel the HUD's button is out of reach, and so is the key's.
    key(Key::Escape);
    run(0.1);
    key(U'c');
    run(0.1);
    EXPECT_TRUE(shows("the weapon button is not on the screen")) << screen();
    key(Key::Escape);
    run(0.1);
    EXPECT_TRUE(shows("Pistol 12/12 + 488")) << screen();
}

// Both result panels, the mission's and the last mission's, show each
// reward line by the panel's own label, on the row of its number.
TEST_F(SessionTest, TheResultPanelsShowTheirOwnLabelsBesideTheirNumbers) {
    for (const int32_t mission : {1, 10}) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        GameManager::Instance().CurrentLevel = mission;
        engine.set_time_scale(1);  // as the last panel left it stopped
        start(4);
        run(1);
        key(Key::Enter);
        run(0.2);
        GameManager::Instance().Objectives = 0;
        LevelManager::Instance->LevelCheck();
        run(3);
        ASSERT_TRUE(shows(mission == 10 ? "The City Is Yours" : "Mission Complete")) << screen();
        for (const char* label : {"Health bonus", "Time bonus", "Head-shot bonus"}) {
            int x = 0, y = 0;
            ASSERT_TRUE(grid.find(label, x, y)) << label << "\n" << screen();
            std::string row;
            for (int c = x; c < grid.width(); ++c) row += static_cast<char>(grid.at(c, y).ch);
            EXPECT_NE(row.find_first_of("0123456789"), std::string::npos) << label << ": " << row << "\n"
                                                                          << screen();
        }
    }
}

// What stands in a walker's way shows on the map, however thin or low:
// the lean-to of mission 2 (walls 0.3 m thick, between two columns'
// middles, inside the zone where the gunfight starts) and the park's
// hedges of mission 7 (a metre high, below the cut of the map).
TEST_F(SessionTest, ThinAndLowWallsShowOnTheMap) {
    const struct {
        int32_t mission;
        uw::Vec3 at;                             // where the player stands, facing north
        std::vector<std::pair<int, int>> walls;  // cells from the player's arrow: columns right, rows down
    } cases[] = {
        // The lean-to's west and east walls, from 4 m to 11 m south.
        {2, {111.6f, 0, -22}, {{-2, 3}, {-2, 4}, {-2, 5}, {1, 3}, {1, 4}, {1, 5}}},
        // The north hedge, 5 m ahead across 10 m; the fountain behind.
        {7, {-20, 0, -97}, {{-5, -2}, {0, -2}, {5, -2}, {0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission));
        GameManager::Instance().CurrentLevel = c.mission;
        start(4);
        run(1);
        key(Key::Enter);
        run(0.2);
        player().transform().set_position(c.at);
        run(0.3);
        int x = 0, y = 0;
        ASSERT_TRUE(grid.find("↑", x, y)) << screen();
        for (const auto& [dx, dy] : c.walls)
            EXPECT_EQ(grid.at(x + dx, y + dy).ch, U'#') << dx << ", " << dy << "\n" << screen();
    }
}

// At the wheel the status row reads the car's speed and gear, labelled,
// and on the motorbike its speed: none of it left as bare numbers in the
// instruction bar.
TEST_F(SessionTest, TheCarsAndTheMotorbikesSpeedShowLabelled) {
    for (const char* vehicle : {"Bike", "Car"}) {
        SCOPED_TRACE(vehicle);
        into_mission();
        // Brought to the player's side, on the street.
        uw::GameObject& ride = *engine.active_scene()->find_path(std::string("Vehicles/") + vehicle);
        const uw::Vec3 street{-118, 0, -35};
        ride.transform().set_position(street);
        ride.transform().set_euler_angles({0, 0, 0});
        player().transform().set_position(street + uw::Vec3{-1.8f, 0, 0});
        run(0.5);
        ASSERT_TRUE(shows("[E]")) << screen();
        key(U'e');
        run(2);
        for (int k = 0; k < 12; ++k) {
            key(U'w');
            run(0.1);
        }
        int x = 0, y = 0;
        ASSERT_TRUE(grid.find("Speed ", x, y)) << screen();
        EXPECT_LT(y, 3) << "in the HUD's rows\n" << screen();
        const std::string row = grid.row(y);
        EXPECT_NE(row.find(" km/h"), std::string::npos) << row;
        EXPECT_EQ(row.find("Gear ") != std::string::npos, std::string(vehicle) == "Car") << row;
        EXPECT_GT(std::stoi(row.substr(row.find("Speed ") + 6)), 5) << row;
        const std::string bar = grid.row(grid.height() - 4);
        EXPECT_EQ(bar.find_first_of("0123456789"), std::string::npos) << "the instruction bar: " << bar;
    }
}

// A button keeps its number while it stays in place: the HUD's buttons
// when the vehicle button comes, and the carousel's missions as the strip
// slides (each reads as its own number, on show or slid off the edge).
TEST_F(SessionTest, ButtonNumbersStayPutAsButtonsComeAndTheCarouselSlides) {
    into_mission();
    ASSERT_TRUE(shows("[5] Bring the car")) << screen();
    engine.active_scene()->find_path("Canvas/HUD/CarDoor")->set_active(true);
    run(0.1);
    EXPECT_TRUE(shows("[E] Get in")) << screen();
    for (const char* b : {"[1] Head Shot", "[4] Pause", "[5] Bring the car", "[6] Bring the bike"})
        EXPECT_TRUE(shows(b)) << b << "\n" << screen();

    engine.service<uw::SettingsStore>().set_int("levelUnlock", 10);
    start(2);
    const auto missions_keep_their_numbers = [&] {
        int seen = 0;
        const std::regex button(R"(\[(\d+)\] Mission (\d+))");
        for (int y = 0; y < grid.height(); ++y) {
            const std::string row = grid.row(y);
            for (std::sregex_iterator it(row.begin(), row.end(), button), end; it != end; ++it, ++seen)
                EXPECT_EQ((*it)[1].str(), (*it)[2].str()) << row;
        }
        return seen;
    };
    EXPECT_GT(missions_keep_their_numbers(), 1) << screen();
    const terminal::ScreenItem* right = nullptr;
    for (const terminal::ScreenItem* b : session->screen().buttons())
        if (b->text == ">") right = b;
    ASSERT_NE(right, nullptr) << screen();
    const std::string next = std::to_string(right->number);
    for (int slide = 0; slide < 8; ++slide) {
        for (char32_t c : next) key(c);
        // While it slides, a screen a frame or two apart.
        for (int k = 0; k < 12; ++k) {
            run(0.03);
            EXPECT_GT(missions_keep_their_numbers(), 0) << screen();
        }
    }
    EXPECT_TRUE(shows("] Mission 9")) << screen();
}

// A mission's number picks it whether or not the carousel has slid it
// onto the screen yet, as the player reads the missions' numbers.
TEST_F(SessionTest, ANumberKeyPicksItsMissionWhereverTheCarouselStands) {
    engine.service<uw::SettingsStore>().set_int("levelUnlock", 10);
    start(2);
    ASSERT_FALSE(shows("] Mission 9")) << "off the screen to begin with\n" << screen();
    key(U'9');
    run(0.2);
    EXPECT_FALSE(shows("there is no button")) << screen();
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 9);
    // Ten is two keys away, as on show.
    start(2);
    key(U'1');
    key(U'0');
    run(0.2);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 10) << screen();
}

// An instruction too long for the screen's width goes on below, not off
// its edge.
TEST_F(SessionTest, TheInstructionBarWrapsRatherThanLoseItsEnd) {
    into_mission();
    const std::string longest =
        "The car is delivered. Now deal with the buyers in the square's north-west corner, "
        "past the fountain and the bus stop, and then come back here.";
    engine.active_scene()->find_path("Canvas/Instruction")->set_active(true);
    engine.active_scene()->find_path("Canvas/Instruction/Text")->get_component<uw::Text>()->text = longest;
    run(0.1);
    EXPECT_TRUE(shows("The car is delivered.")) << screen();
    EXPECT_TRUE(shows("come back here.")) << screen();
}

// Touching a traffic car shows the car door button for it, wherever the
// car drives on: the map marks the car it takes, and the button (and its
// key) are there only while that car is on the map.
TEST_F(SessionTest, TheCarDoorForATrafficCarShowsOnlyWhileThatCarIsInSight) {
    into_mission();
    uw::Scene& scene = *engine.active_scene();
    const uw::Vec3 me = player().transform().position();
    uw::TrafficCar* nearest = nullptr;
    for (uw::TrafficCar* car : scene.find_all<uw::TrafficCar>())
        if (!nearest ||
            uw::distance(car->transform().position(), me) < uw::distance(nearest->transform().position(), me))
            nearest = car;
    ASSERT_NE(nearest, nullptr);
    uw::Collider* touched = nullptr;
    for (uw::Collider* c : nearest->game_object().get_components_in_children<uw::Collider>())
        if (c->compare_tag("ITSTrafic")) touched = c;
    ASSERT_NE(touched, nullptr);
    // The player steps up to it and brushes against it.
    player().transform().set_position(nearest->transform().position() + uw::Vec3{0, 0, -8});
    player().game_object().get_component<VehicleEnter>()->on_trigger_enter(*touched);
    run(0.1);
    ASSERT_TRUE(shows("[E] Get in")) << screen();
    int marked = 0;
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            if (grid.at(x, y).ch == U'c' && grid.at(x, y).style.has(terminal::kReverse)) ++marked;
    EXPECT_EQ(marked, 1) << "the car it takes\n" << screen();

    player().transform().set_position(me + uw::Vec3{150, 0, 150});
    run(0.3);
    EXPECT_FALSE(shows("Get in")) << screen();
    key(U'e');
    run(0.1);
    EXPECT_TRUE(shows("the car you touched has driven out of sight")) << screen();
    EXPECT_FALSE(engine.service<uw::Input>().calls().has("press Enter"));
}

// Vehicle selection shows each vehicle's gun, the one not yet bought
// too, above its lock.
TEST_F(SessionTest, VehicleSelectionShowsEachVehiclesGun) {
    start(3);
    EXPECT_TRUE(shows("Gun: Pistol")) << screen();
    key(U'2');
    run(0.1);
    EXPECT_TRUE(shows("Gun: StG 44 rifle")) << screen();
    key(U'3');
    run(0.1);
    EXPECT_TRUE(shows("Gun: Remington 870 shotgun")) << screen();
}

TEST_F(SessionTest, EscPausesAMissionAndResumesIt) {
    into_mission();
    key(Key::Escape);
    run(0.1);
    EXPECT_EQ(engine.time_scale(), 0);
    EXPECT_TRUE(shows("Paused")) << screen();
    EXPECT_TRUE(shows("Resume")) << screen();
    EXPECT_FALSE(shows("] Pause")) << screen();
    key(Key::Escape);
    run(0.1);
    EXPECT_EQ(engine.time_scale(), 1);
    EXPECT_TRUE(shows("] Pause")) << screen();
}

TEST_F(SessionTest, QuitAsksFirstAndTheGameHoldsStillMeanwhileAsOnTheKeysScreen) {
    start(1);
    key(U'q');
    run(0.1);
    EXPECT_TRUE(session->asking_to_quit());
    EXPECT_TRUE(shows("Quit underworld?")) << screen();
    const uint64_t frames = engine.frame();
    run(0.5);
    EXPECT_EQ(engine.frame(), frames);
    key(U'n');
    run(0.5);
    EXPECT_FALSE(session->wants_quit());
    EXPECT_GT(engine.frame(), frames + 20);

    key(U'h');
    run(0.1);
    EXPECT_TRUE(shows("W/Up walk")) << screen();
    EXPECT_TRUE(shows("# wall")) << screen();
    key(U'x');
    run(0.1);
    EXPECT_FALSE(shows("W/Up walk")) << screen();

    key(U'Q');
    key(U'y');
    EXPECT_TRUE(session->wants_quit());
}

TEST_F(SessionTest, NoticesTellWhatThePlatformDid) {
    start(1);
    key(U'5');  // More games
    run(0.1);
    EXPECT_TRUE(shows("opens https://store.example.com/developer/underworld-studio")) << screen();

    const int32_t coins = GameCurrency::Instance().Currency();
    key(U'2');  // Free coins
    run(0.1);
    EXPECT_TRUE(shows("rewarded video playing: 5 s left")) << screen();
    run(2.5);
    EXPECT_TRUE(shows("rewarded video playing: 3 s left")) << screen();
    run(2.6);
    EXPECT_TRUE(shows("the rewarded video was watched to the end")) << screen();
    EXPECT_EQ(GameCurrency::Instance().Currency(), coins + 100);

    // Rate us, two stars, submit: typed quicker than the screen is drawn.
    // Submit comes on show after the stars and Close: it takes the next
    // number, 7, and Close keeps its 6.
    key(U'4');
    key(U'2');
    key(U'7');
    run(0.1);
    EXPECT_TRUE(shows(
        "composes a mail to support@underworld.example.com: \"Issues With: Underworld Platform: Android\""))
        << screen();

    session->notify("the settings could not be read");
    run(0.1);
    EXPECT_TRUE(shows("the settings could not be read")) << screen();
    run(5);
    EXPECT_FALSE(shows("the settings could not be read")) << "a notice shows for a while\n" << screen();
}

TEST_F(SessionTest, ProgressThatCannotBeSavedIsToldOnceUntilASaveGetsThroughAgain) {
    const std::string told =
        "Progress is not being saved (could not save the settings to settings.save: No space";
    start(1);
    // Free coins: the coins are saved when the video has been watched.
    const auto free_coins = [&] {
        key(U'2');
        run(5.2);
    };
    disk->full = true;
    free_coins();
    EXPECT_TRUE(shows(told)) << screen();
    run(10);
    EXPECT_FALSE(shows(told)) << "the notice shows for a while\n" << screen();
    free_coins();
    EXPECT_FALSE(shows(told)) << "told once while the saves keep failing\n" << screen();
    disk->full = false;
    free_coins();
    disk->full = true;
    free_coins();
    EXPECT_TRUE(shows(told)) << "told again: a save got through in between\n" << screen();
}

TEST_F(SessionTest, TheVehicleButtonsShowWithTheirKeyAndTheKeyTapsWhicheverIsOnShow) {
    into_mission();
    uw::Input& input = engine.service<uw::Input>();
    key(U'e');
    run(0.1);
    EXPECT_TRUE(shows("nothing to get into or out of here")) << screen();

    // The HUD's vehicle controls, the way the mission scene has them: the
    // trigger zones show one door at a time, and riding shows the way off.
    uw::GameObject* hud = engine.active_scene()->find_path("Canvas/HUD");
    ASSERT_NE(hud, nullptr);
    const kit::VehicleHud controls = kit::vehicle_hud(*engine.active_scene(), *hud);
    controls.car_door->set_active(false);
    run(0.1);
    EXPECT_TRUE(shows("[E] Ride")) << screen();
    EXPECT_FALSE(shows("Get in")) << screen();
    key(U'e');
    run(0.1);
    EXPECT_TRUE(input.calls().has("press BEnter"));
    EXPECT_TRUE(input.calls().has("release BEnter"));

    // On the bike: the door buttons go, the way off shows and the key
    // reaches it.
    controls.bike_enter->set_active(false);
    controls.bike_controls->set_active(true);
    run(0.1);
    EXPECT_TRUE(shows("[E] Get off")) << screen();
    EXPECT_FALSE(shows("Ride")) << screen();
    key(U'e');
    run(0.1);
    EXPECT_TRUE(input.calls().has("press BExit"));

    // A virtual button with no touch wired to it is still reached.
    controls.bike_controls->set_active(false);
    uw::GameObject& door = element(*engine.active_scene(), hud, "Door", {500, -200});
    door.add_component<uw::Button>();
    door.add_component<uw::VirtualButton>().button = "Enter";
    run(0.1);
    key(U'e');
    run(0.1);
    EXPECT_TRUE(input.calls().has("press Enter"));
}

TEST_F(SessionTest, AClickPressesTheButtonUnderItAndOnTheMapTurnsThePlayerThere) {
    start(1);
    int x = 0, y = 0;
    ASSERT_TRUE(grid.find("[3] Shop", x, y)) << screen();
    session->click(x + 4, y);
    run(0.1);
    EXPECT_TRUE(shows("AutoMag II")) << screen();

    // On the map, a click turns the player to face the spot: to the east.
    into_mission();
    int px = 0, py = 0;
    ASSERT_TRUE(grid.find("↑", px, py)) << screen();
    session->click(px + 10, py);
    run(0.4);
    EXPECT_GT(player().transform().forward().x, 0.95f);
    EXPECT_TRUE(shows("→")) << screen();
}

TEST_F(SessionTest, AtTheWheelTheKeysAreTheVehiclesPedalsAndSteering) {
    into_mission();
    // The player takes a car the way the vehicle rules hand one over: the
    // car carries the player's tag and takes the controls.
    uw::GameObject& character = player().game_object();
    character.set_tag("Untagged");
    uw::GameObject& car = engine.active_scene()->create_object("Car");
    car.transform().set_position(character.transform().position() + uw::Vec3{3, 0.5f, 0});
    car.set_tag("Player");
    car.add_component<uw::Rigidbody>();
    car.add_component<uw::BoxCollider>().size = {2, 1, 4};
    car.add_component<uw::CarController>().set_player_control(true);
    run(0.2);
    uw::Input& input = engine.service<uw::Input>();
    key(U'w');
    key(U'a');
    run(0.1);
    EXPECT_TRUE(input.button_held("Throttle"));
    EXPECT_TRUE(input.button_held("SteerLeft"));
    EXPECT_EQ(axis(uw::Input::kVertical), 0) << "the walking axis is left alone";
    run(0.6);
    EXPECT_FALSE(input.button_held("Throttle")) << "let go";
    EXPECT_FALSE(input.button_held("SteerLeft"));
    key(U' ');
    run(0.1);
    EXPECT_TRUE(input.button_held("Handbrake"));
}

TEST_F(SessionTest, ADialogTypesOnScreenAndEnterReadsOn) {
    Typer* typer = nullptr;
    auto scene = std::make_unique<uw::Scene>(90, "Dialog");
    uw::GameObject& canvas = scene->create_object("Canvas");
    canvas.add_component<uw::Canvas>();
    captioned(*scene, &canvas, "Elsewhere", {-400, 200});
    uw::GameObject& panel = element(*scene, &canvas, "InstructionDialog2", {0, -200});
    typer = &panel.add_component<Typer>();
    typer->text = element(*scene, &panel, "DialogText", {0, 20}).add_component<uw::Text>();
    captioned(*scene, &panel, "Next", {200, -20}).bind(panel, "Typer", "btnNext");
    start(std::move(scene));

    run(0.5);
    EXPECT_TRUE(shows("Bring")) << screen();
    EXPECT_FALSE(shows("docks")) << screen();
    run(3);
    EXPECT_TRUE(shows("Bring the bag to the docks.")) << screen();
    EXPECT_EQ(session->highlight(), 1) << "the highlight rests elsewhere";
    key(Key::Enter);
    EXPECT_EQ(typer->lines_read, 1) << "Enter is Next in a dialog";
}

TEST_F(SessionTest, ATerminalTooSmallSaysWhatItNeedsAndTheGameHoldsStillUntilItGrows) {
    into_mission();
    grid.resize(60, 20);
    run(0.1);
    EXPECT_TRUE(shows("at least 80 x 24")) << screen();
    EXPECT_TRUE(shows("60 x 20")) << screen();
    EXPECT_TRUE(session->too_small());
    const uint64_t frames = engine.frame();
    const double clock = engine.time();
    run(1);
    EXPECT_EQ(engine.frame(), frames) << "held still, as for the keys screen";
    EXPECT_EQ(engine.time(), clock);
    grid.resize(120, 40);
    run(0.5);
    EXPECT_TRUE(shows("] Pause")) << screen();
    EXPECT_GT(engine.frame(), frames + 20) << "going again";
}

}  // namespace

// The mission manager on a small mission scene: the reward tables, the
// counting reward lines, unlocking, the level check, registration, the
// fallbacks for numbers that name nothing, and the revive.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mission/LevelManager.h"
#include "mission/PlayerLife.h"
#include "platform/audio/Sound.h"
#include "platform/core/Engine.h"
#include "platform/packages/onfoot/CharacterHealth.h"
#include "platform/packages/onfoot/Inventory.h"
#include "platform/packages/onfoot/ItemPickup.h"
#include "platform/packages/onfoot/Respawner.h"
#include "platform/services/Analytics.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "profile/PlayerData.h"
#include "profile/ProfileRules.h"
#include "support/GameFixture.h"

namespace {

using uw::GameObject;
using uw::Scene;

// Builds a mission scene in code and wires the manager's fields by hand, so each test controls
// every object the manager touches. Values the manager takes at its start, such as the mission
// number, the vehicle and the profile's shield, have to be set before start_scene(); the objective
// count has to be set after it.
class Mission : public uw::testing::GameTest {
protected:
    Mission() {
        // The registered manager is static and outlives a test. A live one is not replaced by a
        // newcomer, so the registration is cleared on both sides of each test.
        LevelManager::Instance.reset();
        // Fine enough that every 0.02 s step of the reward lines shows.
        engine.set_frame_time(0.01);
    }
    ~Mission() override { LevelManager::Instance.reset(); }

    // A mission scene of `missions` missions and three player set-ups; the
    // first set-up has a character that can die and be revived.
    LevelManager& start_scene(int missions = 10) {
        auto scene = std::make_unique<Scene>(4, "Mission");
        build(*scene, missions);
        engine.run_scene(std::move(scene));
        // One frame runs before the caller gets the manager, so its start-up work is done, such as
        // taking the objective count from the mission's record.
        engine.step();
        return *manager;
    }

    // Runs while the scene is not yet running, so the manager's fields can be filled after
    // add_component; in a running scene the component would be created at once, with its lists
    // still empty.
    void build(Scene& s, int missions) {
        GameObject& controller = s.create_object("GameController");
        controller.set_tag("GameController");
        manager = &controller.add_component<LevelManager>();
        LevelManager& m = *manager;
        auto text = [&](const std::string& name) -> uw::Text& {
            return s.create_object(name).add_component<uw::Text>();
        };
        // Panels and sounds start inactive, so finding one active later proves that the manager
        // switched it on.
        auto hidden = [&](const std::string& name) -> GameObject& {
            GameObject& o = s.create_object(name);
            o.set_active(false);
            return o;
        };
        for (int i = 1; i <= missions; ++i) {
            Level_Data level;
            level.Level_Object = hidden("Level" + std::to_string(i));
            level.Spawn_Point = s.create_object("Spawn" + std::to_string(i));
            // The x position names the mission: mission 3 spawns at 30, so a test can tell from
            // the player's position which spawn point was used.
            level.Spawn_Point->transform().set_position({10.0f * i, 0, 0});
            level.Objective = 2;
            level.WholeInstruction = hidden("Briefing" + std::to_string(i));
            level.Instruction = "Mission " + std::to_string(i);
            m.Levels.push_back(level);
        }
        for (int v = 1; v <= 3; ++v) m.Players.push_back(s.create_object("Player" + std::to_string(v)));
        build_character(s, *m.Players[0]);

        m.Instruction_Panel = hidden("InstructionBar");
        m.Instruction_txt = text("InstructionText");
        m.LoadingScreen = hidden("Loading");
        m.ShopTrigger = s.create_object("Shop");
        m.LevelComplete = hidden("LevelComplete");
        m.FinalComplete = hidden("FinalComplete");
        m.LevelFailed = hidden("LevelFailed");
        m.LevelCompleteSFX = hidden("CompleteSound");
        m.LevelFailedSFX = hidden("FailedSound");
        m.Timer = text("Timer");
        m.HealthBonus = text("HealthBonus");
        m.TimeBonus = text("TimeBonus");
        m.HeadShootBonus = text("HeadShootBonus");
        m.TotalBucks = text("TotalBucks");
        auto& bar = s.create_object("Health").add_component<uw::Slider>();
        bar.set_range(0, 100);
        // A full bar puts the health bonus in its top band of 5000, which the reward sums in the
        // tests below count on.
        bar.set_value(100);
        m.helth = bar;
        m.coinsaudio = s.create_object("Coins").add_component<uw::AudioSource>();
        m.retrive = hidden("Revive");
        m.totalrevive = text("Potions");
    }

    // Only the first set-up gets a character. The respawner sits on the set-up and points down to
    // the character, while health, inventory and PlayerLife sit on the character itself, where the
    // revive tests fetch them by the name "Character".
    void build_character(Scene& s, GameObject& setup) {
        auto& data = setup.add_component<PlayerData>();
        GameObject& character = s.create_object("Character", &setup);
        character.set_tag("Player");
        setup.add_component<uw::Respawner>().character = character;
        auto& h = character.add_component<uw::CharacterHealth>();
        h.max_health = 100;
        h.max_shield = 100;
        character.add_component<uw::Inventory>();
        character.add_component<PlayerLife>();
        GameObject& pickup = s.create_object("RiflePickup", &setup);
        pickup.add_component<uw::ItemPickup>().items = {{"AssaultRifle", 1}};
        // Ties the stored key "Pistol2" to the pickup holding the rifle. A stored false under that
        // key means the weapon is owned, so the revive test sets false to have it handed out.
        WeaponItemBO rifle;
        rifle.preferenceKey = "Pistol2";
        rifle.Weapon = pickup.get_component<uw::ItemPickup>();
        data.Weapons.push_back(rifle);
    }

    // Runs until `seconds` of game time have passed (or real time, when
    // the game is stopped).
    void run_for(double seconds) { engine.run_for(seconds); }
    GameManager& game() { return GameManager::Instance(); }
    Preferences& profile() { return Preferences::Instance(); }
    // Design events of that name since the mark.
    size_t events(const std::string& name) { return analytics().calls().count(name, events_mark); }
    // Remembers how many analytics calls exist now, so events() counts only later ones; table
    // tests call it before each start so that a row does not count the events of the row before.
    void mark_events() { events_mark = analytics().calls().size(); }
    LevelManager* manager = nullptr;
    size_t events_mark = 0;
};

// ---- rewards

TEST(Rewards, TheTimeAndHealthBonusesAtTheirBoundaries) {
    // Each band includes its upper limit: a time of exactly 60 still earns 5000 and 60.1 drops to
    // 3000, while a health of 25 earns 1000 and 25.5 already earns 2000.
    const struct {
        const char* table;
        float input;
        float bonus;
    } cases[] = {
        {"time", 0, 5000},     {"time", 59.9f, 5000},   {"time", 60, 5000},   {"time", 60.1f, 3000},
        {"time", 180, 3000},   {"time", 180.1f, 2000},  {"time", 300, 2000},  {"time", 300.5f, 1000},
        {"time", 1e9f, 1000},  {"health", 0, 1000},     {"health", 25, 1000}, {"health", 25.5f, 2000},
        {"health", 50, 2000},  {"health", 50.5f, 3000}, {"health", 75, 3000}, {"health", 75.5f, 5000},
        {"health", 100, 5000},
    };
    for (const auto& c : cases) {
        const bool time = std::string(c.table) == "time";
        const float got = time ? LevelManager::TimeBonusFor(c.input) : LevelManager::HealthBonusFor(c.input);
        EXPECT_EQ(got, c.bonus) << c.table << " at " << c.input;
    }
}

TEST(Rewards, TheClockShowsWholeMinutesAndSeconds) {
    // Fractions are cut off, not rounded, so 59.99 stays at 00:59. The huge input is held at the
    // largest 32-bit integer, 2147483647 seconds, which is 35791394 minutes and 7 seconds.
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {{0, "00:00"},
                 {59.99f, "00:59"},
                 {75.9f, "01:15"},
                 {6000, "100:00"},
                 {1e12f, "35791394:07"},
                 // A clock started below zero by the scene pads each part after its sign.
                 {-65, "-01:-05"}};
    for (const auto& c : cases) EXPECT_EQ(LevelManager::ClockText(c.seconds), c.shown) << c.seconds;
}

// ---- completion and the counting reward lines

struct Shown {
    double at;  // seconds after the lines started
    std::string text;
};

TEST_F(Mission, TheRewardLinesCountUpOneAfterAnotherAndStopTheGame) {
    // A line starts at a hundredth of its bonus and grows fivefold every 0.02 s until the bonus
    // caps it: two head shots are worth 1000, so 10, 50, 250, and then 1000 instead of 1250. With
    // no head shots the line shows " 0 " and game time stops at once.
    const struct {
        int32_t head_shots;
        std::vector<Shown> head_line;
        double stops_at;
    } cases[] = {
        {2, {{1.42, "10"}, {1.44, "50"}, {1.46, "250"}, {1.48, "1000"}}, 1.48},
        {0, {{1.40, " 0 "}}, 1.40},
    };
    for (const auto& c : cases) {
        reinstall_game();
        LevelManager& m = start_scene();
        game().headShootBonus = c.head_shots;
        // The scene's start sets the count to the record's 2, so clearing it any earlier would be
        // overwritten and the check would not win.
        game().Objectives = 0;
        m.LevelCheck();
        const double lines_start = engine.time() + 1;  // after the completion's 1 s wait

        std::vector<Shown> health, time, head;
        double stopped = -1;
        const size_t sounds_before = engine.service<uw::Sound>().calls().size();
        // Records a text only when it differs from the last one recorded, with the time of that
        // frame. An untouched line is still empty and adds nothing, so the list holds exactly the
        // changes.
        auto note = [&](std::vector<Shown>& seen, const uw::Ref<uw::Text>& t) {
            if (t->text != (seen.empty() ? std::string() : seen.back().text))
                seen.push_back({engine.time() - lines_start, t->text});
        };
        // 300 frames of 0.01 s span 3 s, enough for the 1 s wait and the last line's end at 1.48
        // s, with room to catch any text that changes too late.
        for (int frame = 0; frame < 300; ++frame) {
            engine.step();
            note(health, m.HealthBonus);
            note(time, m.TimeBonus);
            note(head, m.HeadShootBonus);
            // Keeps the first frame at which game time stands still; the test for a negative value
            // stops later frames from replacing it.
            if (stopped < 0 && engine.time_scale() == 0) stopped = engine.time() - lines_start;
        }
        auto expect_line = [](const std::vector<Shown>& seen, const std::vector<Shown>& wanted,
                              const char* which) {
            // A failed ASSERT leaves only this lambda, which keeps the loop below from reading
            // past the end of a short list while the test goes on to the other lines.
            ASSERT_EQ(seen.size(), wanted.size()) << which;
            for (size_t i = 0; i < wanted.size(); ++i) {
                EXPECT_EQ(seen[i].text, wanted[i].text) << which << " #" << i;
                EXPECT_NEAR(seen[i].at, wanted[i].at, 1e-6) << which << " " << wanted[i].text;
            }
        };
        // A full health bar and a clock under a minute: 5000 each.
        expect_line(health, {{0.22, "50"}, {0.24, "250"}, {0.26, "1250"}, {0.28, "5000"}}, "health");
        expect_line(time, {{0.92, "50"}, {0.94, "250"}, {0.96, "1250"}, {0.98, "5000"}}, "time");
        expect_line(head, c.head_line, "head shots");
        EXPECT_NEAR(stopped, c.stops_at, 1e-6) << "game time stops with the head-shot line";

        // One coin sound for the three lines: each start plays it, each end stops it.
        std::vector<std::string> sounds;
        const auto& calls = engine.service<uw::Sound>().calls().records();
        // Starts at the count taken before the frames ran and keeps only the coin source, so the
        // other sounds of the mission do not disturb the expected order.
        for (size_t i = sounds_before; i < calls.size(); ++i)
            if (calls[i].detail == "Coins") sounds.push_back(calls[i].what);
        std::vector<std::string> wanted = {"play", "stop", "play", "stop"};
        if (c.head_shots > 0) wanted.insert(wanted.end(), {"play", "stop"});
        EXPECT_EQ(sounds, wanted);

        // Health and time give 5000 each and a head shot 500, so two head shots make 11000. The
        // balance can be compared with the reward itself because the profile starts empty.
        const int32_t reward = 10000 + 500 * c.head_shots;
        EXPECT_EQ(profile().TotalBucks(), static_cast<float>(reward));
        EXPECT_EQ(GameCurrency::Instance().Currency(), reward);
        EXPECT_EQ(m.TotalBucks->text, std::to_string(reward)) << "the balance after payment";
        EXPECT_TRUE(m.LevelComplete->active_self());
    }
}

TEST_F(Mission, CompletingUnlocksTheNextMissionOnlyFromTheHighestOne) {
    // The unlock moves only when the mission played equals the highest unlocked one: 3 of 3 opens
    // 4, and replaying 2 with 5 open changes nothing. Mission 10 is the last in this scene, so the
    // number stays at 10 and the final panel opens instead.
    const struct {
        const char* what;
        int32_t playing, unlocked_before, unlocked_after;
    } cases[] = {
        {"the highest unlocked mission", 3, 3, 4},
        {"an older mission replayed", 2, 5, 5},
        {"the last mission", 10, 10, 10},
    };
    for (const auto& c : cases) {
        reinstall_game();
        game().CurrentLevel = c.playing;
        profile().set_LevelUnlock(c.unlocked_before);
        LevelManager& m = start_scene();
        game().Objectives = 0;
        m.LevelCheck();
        // Just past the 1 s wait after a win, when the result panel has opened.
        run_for(1.1);
        EXPECT_EQ(profile().LevelUnlock(), c.unlocked_after) << c.what;
        EXPECT_EQ(store.get_int("levelUnlock"), c.unlocked_after) << c.what << ": saved at once";
        const bool last = c.playing == 10;
        EXPECT_EQ(m.FinalComplete->active_self(), last) << c.what;
        EXPECT_EQ(m.LevelComplete->active_self(), !last) << c.what;
    }
}

TEST_F(Mission, TheRewardLinesCountOnThePanelThatOpens) {
    // Winning the last mission counts on the final panel's own lines when these are set, and falls
    // back to the ordinary lines when they are not. For any earlier mission the final lines must
    // stay empty even though they exist.
    const struct {
        const char* what;
        int32_t playing;
        bool final_lines;
        bool counted_on_final;
    } cases[] = {
        {"a mission before the last", 9, true, false},
        {"the last mission", 10, true, true},
        {"the last mission, its panel without lines", 10, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reinstall_game();
        game().CurrentLevel = c.playing;
        LevelManager& m = start_scene();
        std::vector<uw::Text*> final_lines;
        if (c.final_lines) {
            for (const char* name : {"FinalHealth", "FinalTime", "FinalHeadShots"})
                final_lines.push_back(&engine.active_scene()->create_object(name).add_component<uw::Text>());
            // Assigned after the scene has started, so the manager has to look at these fields
            // when it counts, not remember them from its start.
            m.FinalHealthBonus = final_lines[0];
            m.FinalTimeBonus = final_lines[1];
            m.FinalHeadShootBonus = final_lines[2];
        }
        game().headShootBonus = 1;
        game().Objectives = 0;
        m.LevelCheck();
        // Covers the 1 s wait and the 1.48 s the lines take, so the texts read below are the final
        // amounts.
        run_for(2.6);

        const std::vector<std::string> counted = {"5000", "5000", "500"};
        const std::vector<std::string> untouched = {"", "", ""};
        const std::vector<std::string> mission = {m.HealthBonus->text, m.TimeBonus->text,
                                                  m.HeadShootBonus->text};
        EXPECT_EQ(mission, c.counted_on_final ? untouched : counted);
        if (c.final_lines) {
            const std::vector<std::string> last = {final_lines[0]->text, final_lines[1]->text,
                                                   final_lines[2]->text};
            EXPECT_EQ(last, c.counted_on_final ? counted : untouched);
        }
    }
}

// ---- the level check

TEST_F(Mission, TheLevelCheckLosesWinsOrWaits) {
    // A loss is looked at before the objectives, so a lost mission stays lost even with none left.
    // With one objective left and no loss, the check leaves the status unset.
    const struct {
        const char* what;
        bool lost;
        int32_t objectives;
        const char* status_after;
    } cases[] = {
        {"lost with objectives left", true, 2, "Loose"},
        {"lost with none left", true, 0, "Loose"},
        {"one objective left", false, 1, nullptr},
        {"none left", false, 0, "Win"},
    };
    for (const auto& c : cases) {
        reinstall_game();
        game().CurrentLevel = 4;
        mark_events();
        LevelManager& m = start_scene();
        const int32_t coins = GameCurrency::Instance().Currency();
        if (c.lost) game().GameStatus = "Loose";
        game().Objectives = c.objectives;
        m.LevelCheck();

        const std::optional<std::string> status =
            c.status_after ? std::optional<std::string>(c.status_after) : std::nullopt;
        EXPECT_EQ(game().GameStatus, status) << c.what;
        EXPECT_EQ(m.LevelFailedSFX->active_self(), c.lost) << c.what;
        EXPECT_EQ(m.LevelCompleteSFX->active_self(), !c.lost && c.objectives == 0) << c.what;
        // The two runs bracket the failure panel: still closed at 0.49 s, open by 1.09 s.
        run_for(0.49);
        EXPECT_FALSE(m.LevelFailed->active_self()) << c.what << ": not before 0.5 s";
        run_for(0.6);
        EXPECT_EQ(m.LevelFailed->active_self(), c.lost) << c.what;
        // A won mission is also past its wait at 1.09 s but still counting its reward lines, so
        // only the lost ones have stopped the game by now.
        EXPECT_EQ(engine.time_scale() == 0, c.lost) << c.what;
        EXPECT_EQ(events("User_Failed_4"), c.lost ? 1u : 0u) << c.what;
        if (c.lost) {
            EXPECT_EQ(GameCurrency::Instance().Currency(), coins) << c.what << ": losing pays nothing";
            EXPECT_EQ(profile().LevelUnlock(), 1) << c.what << ": and unlocks nothing";
        }
    }
}

TEST_F(Mission, AfterTheLastObjectiveTheNextCheckWins) {
    LevelManager& m = start_scene();
    EXPECT_EQ(game().Objectives, 2) << "from the mission's record";
    // Lowering the count does nothing by itself; the manager acts on it only when a level check is
    // asked for.
    game().Objectives -= 1;
    m.LevelCheck();
    run_for(1.5);
    EXPECT_FALSE(game().GameStatus.has_value());
    EXPECT_FALSE(m.LevelComplete->active_self());
    game().Objectives -= 1;
    game().LevelCheck();  // the way a finish point asks, by the tag
    EXPECT_EQ(game().GameStatus, "Win");
    run_for(1.1);
    EXPECT_TRUE(m.LevelComplete->active_self());
    EXPECT_EQ(events("User_Completed_1"), 1u);
}

// ---- leaving

TEST_F(Mission, LeavingAPausedMissionFillsTheBarAndGivesTheSoundBack) {
    // Leaving loads scene 1, so an empty one is registered under that number, and a load time of 1
    // s gives the bar about a hundred frames to be watched.
    engine.scenes().add(1, "Menu", [](Scene&) {});
    engine.set_load_time(1);
    LevelManager& m = start_scene();
    m.FillBar = m.game_object().scene().create_object("Bar").add_component<uw::Image>();
    m.PauseGame();
    ASSERT_TRUE(engine.service<uw::Sound>().paused());
    m.MainMenu();
    EXPECT_FALSE(engine.service<uw::Sound>().paused()) << "the menu must not start silent";
    EXPECT_EQ(engine.time_scale(), 1);
    EXPECT_TRUE(m.LoadingScreen->active_self());
    EXPECT_EQ(m.FillBar->fill_amount(), 0);

    std::vector<float> fills;
    // The frame limit ends the loop if the scene does not change, so a failure shows up in the
    // checks below instead of hanging the test.
    while (engine.active_scene_index() == 4 && fills.size() < 1000) {
        engine.step();
        // Once the new scene is active, the manager and its bar have gone with the old one, so the
        // bar is read only while scene 4 remains.
        if (engine.active_scene_index() == 4) fills.push_back(m.FillBar->fill_amount());
    }
    EXPECT_EQ(engine.active_scene_index(), 1);
    ASSERT_GT(fills.size(), 10u);
    for (size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]) << "frame " << i;
    // Load progress climbs to 0.9 before the switch, so half of the load time shows 0.45 on the
    // bar, not 0.5.
    EXPECT_NEAR(fills[fills.size() / 2], 0.45f, 0.02f) << "half way through the load";
    EXPECT_LT(fills[fills.size() - 2], 0.9f);
    EXPECT_EQ(fills.back(), 1.0f) << "full once the load is as far as it goes";
}

TEST_F(Mission, AWonMissionIsWonOnce) {
    LevelManager& m = start_scene();
    GameObject& character = *m.Player_Main->find_child("Character");
    game().Objectives = 0;
    m.LevelCheck();
    run_for(0.5);
    // Falls inside the 1 s wait of the first win, before the panel opens, which is when a second
    // check could start another completion.
    m.LevelCheck();  // a second finish point
    // Reaches 1.7 s after the first check, past the first wait's end at 1 s and past 1.5 s, where
    // a second completion would have paid again.
    run_for(1.2);
    EXPECT_EQ(GameCurrency::Instance().Currency(), 10000) << "paid once";
    EXPECT_EQ(events("User_Completed_1"), 1u);
    character.get_component<uw::CharacterHealth>()->damage_by(1000);  // shot under the result panel
    run_for(1);
    // A death normally sets the status to "Loose" and asks for a level check; after a win it must
    // change neither the status nor the panels.
    EXPECT_EQ(game().GameStatus, "Win");
    EXPECT_FALSE(m.LevelFailed->active_self());
    EXPECT_FALSE(m.LevelFailedSFX->active_self());
}

// ---- registration

TEST_F(Mission, ASecondManagerDoesNotReplaceALiveOne) {
    LevelManager& first = start_scene();
    EXPECT_EQ(LevelManager::Instance.get(), &first);
    GameObject& other = first.game_object().scene().create_object("SecondController");
    auto& second = other.add_component<LevelManager>();  // created at once: the scene runs
    EXPECT_TRUE(second.created());
    EXPECT_EQ(LevelManager::Instance.get(), &first);

    // The next mission scene's manager takes over from one that has gone.
    LevelManager& next = start_scene();
    EXPECT_EQ(LevelManager::Instance.get(), &next);
}

// ---- numbers that name nothing

TEST_F(Mission, AVehicleOrMissionThatIsNotThereFallsBackToTheFirstAndLeavesTheSave) {
    // The scene has vehicles 1 to 3 and missions 1 to 10, so the rows go past the top, to zero and
    // below it. The last row gets both wrong, to show that each fallback works without the other.
    const struct {
        int32_t vehicle, mission;
        bool vehicle_error, mission_error;
    } cases[] = {{7, 3, true, false},  {0, 3, true, false}, {-2, 3, true, false},
                 {2, 11, false, true}, {2, 0, false, true}, {9, -4, true, true}};
    for (const auto& c : cases) {
        reinstall_game();
        // Rows without an error check that no message was logged, so the messages of earlier rows
        // have to be cleared first.
        engine.log().clear();
        store.set_int("Playerno", c.vehicle);
        game().CurrentLevel = c.mission;
        mark_events();
        LevelManager& m = start_scene();
        const std::string label = std::to_string(c.vehicle) + "/" + std::to_string(c.mission);

        // Vehicles count from 1 and the set-ups from 0: vehicle 2 is index 1, and a number that
        // names none falls to index 0.
        const size_t chosen = c.vehicle_error ? 0 : static_cast<size_t>(c.vehicle - 1);
        EXPECT_EQ(m.Player_Main.get(), m.Players[chosen].get()) << label;
        for (size_t i = 0; i < m.Players.size(); ++i)
            EXPECT_EQ(m.Players[i]->active_self(), i == chosen) << label << " set-up " << i;
        EXPECT_EQ(logged("LevelManager: vehicle " + std::to_string(c.vehicle) +
                         " has no player set-up here; the first one plays"),
                  c.vehicle_error)
            << label;
        EXPECT_EQ(store.get_int("Playerno"), c.vehicle) << label << ": the save is left as it was";

        const int32_t played = c.mission_error ? 1 : c.mission;
        EXPECT_EQ(m.Current, played) << label;
        // The fallback mission is written back to the game state, unlike the vehicle number, which
        // stays as saved.
        EXPECT_EQ(game().CurrentLevel, played) << label;
        EXPECT_TRUE(m.Levels[played - 1].Level_Object->active_self()) << label;
        EXPECT_EQ(logged("LevelManager: mission " + std::to_string(c.mission) +
                         " is not in this scene; mission 1 plays"),
                  c.mission_error)
            << label;
        EXPECT_EQ(events("User_Started_" + std::to_string(played)), 1u) << label;

        run_for(0.35);
        // The spawn point's x gives away the mission: 30 when mission 3 plays, 10 after a fallback
        // to mission 1.
        EXPECT_EQ(m.Player_Main->transform().position().x, 10.0f * played) << label;
    }
}

TEST_F(Mission, AManagerWithoutMissionsOrPlayersSaysSoAndRunsOn) {
    auto scene = std::make_unique<Scene>(4, "Empty");
    GameObject& controller = scene->create_object("GameController");
    // Only the timer is wired; every other field stays empty, so the start and the frames after it
    // have to cope with missing panels, lists and texts.
    auto& m = controller.add_component<LevelManager>();
    m.Timer = scene->create_object("Timer").add_component<uw::Text>();
    engine.run_scene(std::move(scene));
    // A little over one second, so the clock has passed its first whole second and shows 00:01.
    engine.run_for(1.05);
    EXPECT_TRUE(logged("LevelManager: the scene has no player set-ups"));
    EXPECT_TRUE(logged("LevelManager: the scene has no missions"));
    EXPECT_EQ(m.Timer->text, "00:01") << "the clock still runs";
}

// ---- revive

TEST_F(Mission, ARevivedPlayerStandsUpWithHalfItsHealthNoShieldAndItsWeapons) {
    install_profile_rules(engine);
    // Set before the scene starts, because the character takes its shield from the profile at the
    // start.
    profile().set_ShieldValue(40);
    profile().set_RevivePotion(1);
    Preferences::SetBool("Pistol2", false);  // the rifle is owned
    LevelManager& m = start_scene();
    GameObject& character = *m.Player_Main->find_child("Character");
    auto& health = *character.get_component<uw::CharacterHealth>();
    auto& inventory = *character.get_component<uw::Inventory>();
    EXPECT_EQ(health.shield(), 40) << "the profile's shield at the start";
    EXPECT_TRUE(inventory.has("AssaultRifle"));

    character.transform().set_position({3, 0, 7});
    // Far more than the 100 health and 40 shield together, so a single hit is sure to kill.
    health.damage(1000, {}, {});
    EXPECT_TRUE(health.is_dead());
    EXPECT_EQ(game().GameStatus, "Loose") << "the death loses the mission";
    EXPECT_TRUE(m.LevelFailedSFX->active_self()) << "and asks for the level check";
    m.retrive->set_active(true);  // the offer, as the scene opens it
    // Emptied so that the rifle found after the revive can only have been handed out again by the
    // revive.
    inventory.items.clear();
    // Moves the clock on from the death, so the spawn time checked below must come from the
    // revive, yet stays short of the 0.5 s after which the failure panel opens and stops the game.
    run_for(0.2);

    m.retriveup();
    EXPECT_FALSE(health.is_dead());
    // Half of the maximum of 100 set in build_character().
    EXPECT_EQ(health.health(), 50);
    EXPECT_EQ(health.shield(), 0);
    EXPECT_NEAR(health.spawn_time(), engine.time(), 1e-9);
    EXPECT_TRUE(character.transform().position() == (uw::Vec3{3, 0, 7})) << "where it fell";
    EXPECT_TRUE(inventory.has("AssaultRifle")) << "the owned weapons again";
    EXPECT_EQ(game().GameStatus, "asc");
    EXPECT_FALSE(m.retrive->active_self());
    EXPECT_EQ(m.totalrevive->text, "0");
    EXPECT_EQ(store.get_int("revivePotion"), 0);

    // No potion left: nothing happens and the offer stays open.
    health.damage(1000, {}, {});
    m.retrive->set_active(true);
    // The first revive used up the only potion, so this call must leave the character dead and the
    // count at 0, not below it.
    m.retriveup();
    EXPECT_TRUE(health.is_dead());
    EXPECT_TRUE(m.retrive->active_self());
    EXPECT_EQ(profile().RevivePotion(), 0);
}

TEST_F(Mission, AnInactiveCharacterIsNotRevivedButTheMissionGoesOn) {
    LevelManager& m = start_scene();
    GameObject& character = *m.Player_Main->find_child("Character");
    auto& health = *character.get_component<uw::CharacterHealth>();
    health.damage(1000, {}, {});
    character.set_active(false);
    // Calls the handler by its name, as a finished rewarded video would, and the test goes on only
    // if the call returns an empty text. This path needs no potion.
    ASSERT_EQ(engine.call_operation(m, "onRewardedVideoCompleted", {}, nullptr, false), "");
    EXPECT_TRUE(health.is_dead());
    // The status leaves "Loose" even though the character stays dead, so the mission does not
    // depend on the revive having worked.
    EXPECT_EQ(game().GameStatus, "asc");
}

}  // namespace

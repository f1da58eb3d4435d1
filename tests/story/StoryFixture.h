#pragma once
// A small mission scene for the story's tests: a mission manager with a
// few missions (each a content root, a spawn point and a briefing), the
// hints panel, the result panels and their reward lines, all on an empty
// in-memory store. Tests add their zones, panels and scenes to it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "profile/TestHooks.h"
#include "story/myDialogSystem.h"

class StoryTest : public ::testing::Test {
protected:
    static constexpr int kMissions = 4;

    StoryTest() : store(engine.install<uw::SettingsStore>(std::make_unique<uw::MemoryStore>())) {
        reset_statics();
        // Fine enough that every hundredth of a second of a timeline shows.
        engine.set_frame_time(0.01);
        for (int i = 0; i <= 4; ++i) engine.scenes().add(i, "Empty", [](uw::Scene&) {});
    }
    ~StoryTest() override { reset_statics(); }

    static void reset_statics() {
        forget_profile_singletons_for_tests();
        LevelManager::Instance.reset();
        myDialogSystem::isSkipDone = false;
    }

    // Runs the mission scene of `mission`, with what `more` adds, through
    // its first frame (the mission's content on), and closes the briefing.
    uw::Scene& start(const std::function<void(uw::Scene&)>& more, int32_t mission = 1) {
        GameManager::Instance().CurrentLevel = mission;
        auto scene = std::make_unique<uw::Scene>(4, "Mission");
        build_mission(*scene);
        if (more) more(*scene);
        uw::Scene& s = engine.run_scene(std::move(scene));
        engine.step();
        manager->HideInstruction();
        return s;
    }

    void build_mission(uw::Scene& s) {
        uw::GameObject& controller = s.create_object("GameController");
        controller.set_tag("GameController");
        manager = &controller.add_component<LevelManager>();
        LevelManager& m = *manager;
        m.Players.push_back(s.create_object("PlayerSetup"));
        for (int i = 1; i <= kMissions; ++i) {
            Level_Data level;
            level.Level_Object = hidden(s, "Level" + std::to_string(i));
            level.Spawn_Point = s.create_object("Spawn" + std::to_string(i));
            level.Objective = 1;
            level.WholeInstruction = hidden(s, "Briefing" + std::to_string(i));
            m.Levels.push_back(level);
        }
        m.Instruction_Panel = hidden(s, "InstructionBar");
        m.Instruction_txt = text(s, "InstructionText");
        m.LoadingScreen = hidden(s, "Loading");
        m.HelpingIns = hidden(s, "Hints");
        m.LevelComplete = hidden(s, "LevelComplete");
        m.FinalComplete = hidden(s, "FinalComplete");
        m.LevelFailed = hidden(s, "LevelFailed");
        m.LevelCompleteSFX = hidden(s, "CompleteSound");
        m.LevelFailedSFX = hidden(s, "FailedSound");
        m.HealthBonus = text(s, "HealthBonus");
        m.TimeBonus = text(s, "TimeBonus");
        m.HeadShootBonus = text(s, "HeadShootBonus");
    }

    // The content root of a mission (inactive until the mission plays).
    uw::GameObject& level(uw::Scene& s, int32_t mission) {
        return *s.find_path("Level" + std::to_string(mission));
    }

    static uw::GameObject& hidden(uw::Scene& s, const std::string& name, uw::GameObject* parent = nullptr) {
        uw::GameObject& o = s.create_object(name, parent);
        o.set_active(false);
        return o;
    }
    static uw::Text& text(uw::Scene& s, const std::string& name, uw::GameObject* parent = nullptr) {
        return s.create_object(name, parent).add_component<uw::Text>();
    }

    // A dialog panel with its stories, by number, and its text element as
    // the child "Text".
    static myDialogSystem& panel(uw::Scene& s, const std::string& name,
                                 const std::vector<std::vector<std::string>>& lines,
                                 uw::GameObject* parent = nullptr, bool active = true) {
        uw::GameObject& o = s.create_object(name, parent);
        o.set_active(active);
        auto& p = o.add_component<myDialogSystem>();
        for (const auto& story : lines) p.dialogStories.push_back(stories{story});
        p.DialogText = text(s, "Text", &o);
        return p;
    }

    // Whole frames until game time reaches `t`.
    void run_until(double t) {
        while (engine.time() < t - 1e-9) engine.step();
    }
    // Whole frames covering `s` seconds of real time.
    void run_real(double s) { engine.run_for(s); }

    bool logged(std::string_view line) const { return engine.log().contains(line); }
    size_t count_logged(std::string_view line) const {
        size_t n = 0;
        for (const uw::LogLine& l : engine.log().lines()) n += l.text == line;
        return n;
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const uw::LogLine& l : engine.log().lines())
            if (l.level == uw::LogLevel::Error) out.push_back(l.text);
        return out;
    }
    GameManager& game() { return GameManager::Instance(); }

    uw::Engine engine;
    uw::SettingsStore& store;
    LevelManager* manager = nullptr;
};

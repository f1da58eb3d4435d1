// The opening cutscene chain on a small mission scene: the director, the
// fight, the police chase, the arrest and the closing scene with its
// story, timed against the chain's own timeline; the police cars; the
// gameplay view given back; the cue that plays the chain as a mission
// begins.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/ui/ControlGroup.h"
#include "platform/view/Camera.h"
#include "story/ArrestScene.h"
#include "story/CutsceneCue.h"
#include "story/FightingScene.h"
#include "story/LastScene.h"
#include "story/ManageCutsene.h"
#include "story/PoliceScene.h"
#include "story/StoryFixture.h"

namespace {

using uw::GameObject;
using uw::Scene;
using uw::Vec3;

// A figure whose animation goes to `state` while `parameter` holds.
uw::Animator& figure(Scene& s, const std::string& name, GameObject* parent, Vec3 at,
                     const std::string& parameter, bool initially, const std::string& state) {
    GameObject& o = s.create_object(name, parent);
    o.transform().set_position(at);
    auto& a = o.add_component<uw::Animator>();
    a.add_state("Idle").add_state(state).add_parameter(parameter, initially);
    // The move fires when the parameter flips from its starting value. "walk" starts true, so a
    // gangster goes to Stand once it turns false; "hurt" starts false, so the hero goes to Hurt
    // once it turns true. There is no transition back.
    a.add_transition("Idle", state, {{parameter, !initially}});
    return a;
}

bool faces(const GameObject& who, const GameObject& what) {
    const Vec3 to = what.transform().position() - who.transform().position();
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.999 allows
    // about 2.5 degrees of error.
    return uw::dot(who.transform().forward(), to.normalized()) > 0.999f;
}

// Scenes left out of the director's data.
struct Without {
    // True leaves the director's reference unset. The scene object is still built, so a test can
    // check that it stays off.
    bool fight = false;
    bool police = false;
};

class Cutscene : public StoryTest {
protected:
    // The chain as a scene author builds it: the four scenes under the
    // director, each off until its turn; one overlay shared by all.
    struct Chain {
        // The pointers are borrowed from the scene and last only as long as its objects. The
        // director is removed 2 s after the chain ends, so a test that runs that far needs a
        // uw::Ref instead.
        ManageCutsene* director = nullptr;
        GameObject* fight = nullptr;
        GameObject* police = nullptr;
        GameObject* arrest = nullptr;
        GameObject* closing = nullptr;
        myDialogSystem* panel = nullptr;
        std::vector<uw::Animator*> gangsters;
        uw::Animator* player = nullptr;
        uw::Animator* companion = nullptr;
        GameObject* fight_canvas = nullptr;
        uw::Animator* police_camera = nullptr;
        GameObject* overlay = nullptr;
        uw::Camera* camera = nullptr;
        GameObject* gameplay = nullptr;
        std::vector<uw::ControlGroup*> screen;  // header buttons, touch controls, minimap
    };

    // Builds the chain and wires each part to the director; the caller may still change values
    // before the chain is played.
    Chain build_chain(Scene& s, GameObject* parent = nullptr, Without without = {}) {
        Chain c;
        c.overlay = &s.create_object("Overlay");  // on: it covers the screen when the chain begins
        GameObject& cam = s.create_object("PlayerCamera");
        cam.set_tag(uw::Camera::kMainCameraTag);
        c.camera = &cam.add_component<uw::Camera>();
        // Differs from both the 1 set during the chain and the 300 set after it, so each change
        // can be seen.
        c.camera->far_clip = 1000;
        c.gameplay = &s.create_object("Gameplay");
        GameObject& hud = s.create_object("HUD");
        for (const char* name : {"Header", "Controls", "Minimap"})
            c.screen.push_back(&s.create_object(name, &hud).add_component<uw::ControlGroup>());

        GameObject& d = s.create_object("Director", parent);
        c.director = &d.add_component<ManageCutsene>();
        ManageCutsene& m = *c.director;
        m.fadeout = c.overlay;
        for (uw::ControlGroup* g : c.screen) m.canvases.emplace_back(g);
        m.ToEnable.emplace_back(c.gameplay);
        m.PlayerCam = c.camera;

        c.fight = &hidden(s, "Fight", &d);
        auto& fight = c.fight->add_component<FightingScene>();
        // The gangsters stand 5 m ahead of the hero and 2 m to either side, so nobody faces the
        // right way by accident. Looking straight ahead, the hero is about 22 degrees off a
        // gangster, a cosine of 0.93, and faces() is false until he turns.
        c.gangsters.push_back(&figure(s, "Gangster1", c.fight, {2, 0, 5}, "walk", true, "Stand"));
        c.gangsters.push_back(&figure(s, "Gangster2", c.fight, {-2, 0, 5}, "walk", true, "Stand"));
        for (uw::Animator* g : c.gangsters) fight.gangsters.emplace_back(g);
        c.player = &figure(s, "Hero", c.fight, {0, 0, 0}, "hurt", false, "Hurt");
        c.companion = &figure(s, "Friend", c.fight, {1, 0, -3}, "run", false, "Run");
        fight.player = c.player;
        fight.companion = c.companion;
        c.fight_canvas = &hidden(s, "FightOverlay", c.fight);
        fight.Canvas = c.fight_canvas;
        if (!without.fight) m.FightScene = c.fight;

        c.police = &hidden(s, "Police", &d);
        auto& police = c.police->add_component<PoliceScene>();
        GameObject& pcam = s.create_object("PoliceCamera", c.police);
        c.police_camera = &pcam.add_component<uw::Animator>();
        c.police_camera->add_state("Pan");
        // Starts disabled so that the moment the police scene turns it on can be timed.
        c.police_camera->set_enabled(false);
        police.camera = c.police_camera;
        police.fadeout = c.overlay;
        // This car is a child of the police scene and goes on and off with it; the driving test
        // below uses cars outside the scene.
        police.policeCars.emplace_back(s.create_object("PoliceCar", c.police));
        if (!without.police) m.PoliceScene = c.police;

        c.arrest = &hidden(s, "Arrest", &d);
        c.arrest->add_component<ArrestScene>().fadeout = c.overlay;
        m.ArrestScene = c.arrest;

        c.closing = &hidden(s, "Closing", &d);
        c.panel = &panel(s, "ClosingPanel", {{"Take the city."}}, c.closing, false);
        // The panel gets the same three groups as the director's canvases, in the order Header,
        // Controls, Minimap.
        c.panel->headerButtonsCanvas = c.screen[0];
        c.panel->mobileControlCanvas = c.screen[1];
        c.panel->minimapCanvas = c.screen[2];
        c.closing->add_component<LastScene>().Dialogs = c.panel->game_object();
        m.LastScene = c.closing;
        return c;
    }

    // What the player sees of the chain, each a yes or no.
    std::vector<std::pair<std::string, std::function<bool()>>> observed(const Chain& c) {
        // The conditions below capture by value, so each keeps its own copy of the chain's
        // pointers and can be called after this function returns, as long as the scene's objects
        // exist.
        GameObject* hero = &c.player->game_object();
        return {
            {"gameplay camera draws 1 m", [=] { return c.camera->far_clip == 1; }},
            {"gameplay objects off", [=] { return !c.gameplay->active_self(); }},
            {"gameplay panels transparent", [=] { return c.screen[0]->alpha() == 0; }},
            {"fight scene", [=] { return c.fight->active_self(); }},
            {"companion runs", [=] { return c.companion->is_in_state("Run"); }},
            {"player figure hurt", [=] { return c.player->is_in_state("Hurt"); }},
            {"gangsters stop and face the player figure",
             [=] {
                 // One gangster who still walks or looks elsewhere makes the whole condition
                 // false, so the change is timed by the last of them.
                 for (uw::Animator* g : c.gangsters)
                     if (g->get_bool("walk") || !faces(g->game_object(), *hero)) return false;
                 return true;
             }},
            {"player figure faces the second gangster",
             [=] { return faces(*hero, c.gangsters[1]->game_object()); }},
            {"fight scene's Canvas", [=] { return c.fight_canvas->active_self(); }},
            {"police scene", [=] { return c.police->active_self(); }},
            {"police camera animation", [=] { return c.police_camera->enabled(); }},
            {"overlay", [=] { return c.overlay->active_self(); }},
            {"arrest scene", [=] { return c.arrest->active_self(); }},
            {"closing scene", [=] { return c.closing->active_self(); }},
            {"closing story open",
             [=] { return c.panel->is_active_and_enabled() && GameManager::Instance().storyNo == 0; }},
        };
    }

    struct Change {
        double at;  // seconds from the start of the chain
        // The value the observation takes from that moment on.
        bool now;
    };
    using Timeline = std::vector<std::pair<std::string, std::vector<Change>>>;

    // Plays the chain and notes when each observation changes, frame by
    // frame, until `until` seconds in.
    Timeline play_and_watch(const Chain& c, double until) {
        auto watched = observed(c);
        std::vector<bool> last;
        // The starting values are read before the chain is played, so whatever PlayCutscene
        // switches at once counts as a change at 0 s.
        for (auto& w : watched) last.push_back(w.second());
        Timeline seen;
        // Each observation gets an entry even if it never changes, in the order of observed(); the
        // expected timeline is matched by that position.
        for (auto& w : watched) seen.push_back({w.first, {}});
        const double t0 = engine.time();
        c.director->PlayCutscene();
        auto note = [&] {
            for (size_t i = 0; i < watched.size(); ++i) {
                const bool now = watched[i].second();
                // Notes flips only. Something that goes on and off again within one frame is not
                // seen.
                if (now != last[i]) seen[i].second.push_back({engine.time() - t0, now});
                last[i] = now;
            }
        };
        // Catches the changes made inside the call itself, before a frame has run.
        note();
        // The small margin absorbs rounding in the summed frame times: a clock at 23.5999999999
        // counts as 23.6 and no extra frame is run.
        while (engine.time() - t0 < until - 1e-9) {
            engine.step();
            note();
        }
        return seen;
    }
};

TEST_F(Cutscene, TheChainFollowsItsTimelineToTheHundredth) {
    Chain c;
    start([&](Scene& s) { c = build_chain(s); });
    EXPECT_FALSE(c.director->game_object().active_self()) << "the director hides itself when it is created";

    // Stops just after the last expected change, the story opening at 23.5 s.
    const Timeline seen = play_and_watch(c, 23.6);
    // Entries must keep the order of observed(). The scenes follow one another at 10, 16 and 21 s,
    // except that the fight ends itself at 10.05 s, so for 0.05 s it is on together with the
    // police scene. The shared overlay goes off at the start, then covers the screen from 14 to 16
    // s and from 19 to 21 s.
    const Timeline expected = {
        {"gameplay camera draws 1 m", {{0, true}}},
        {"gameplay objects off", {{0, true}}},
        {"gameplay panels transparent", {{0, true}}},
        {"fight scene", {{0, true}, {10.05, false}}},
        {"companion runs", {{0, true}}},
        {"player figure hurt", {{0.05, true}}},
        {"gangsters stop and face the player figure", {{1.55, true}}},
        {"player figure faces the second gangster", {{3.05, true}}},
        {"fight scene's Canvas", {{8.05, true}}},
        {"police scene", {{10, true}, {16, false}}},
        {"police camera animation", {{11, true}}},
        {"overlay", {{0, false}, {14, true}, {16, false}, {19, true}, {21, false}}},
        {"arrest scene", {{16, true}, {21, false}}},
        {"closing scene", {{21, true}}},
        {"closing story open", {{23.5, true}}},
    };
    // Both size checks must stop the test, because the loops use the expected indexes to read what
    // was seen. They also catch an extra flicker or a missed change.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [what, changes] = expected[i];
        ASSERT_EQ(seen[i].second.size(), changes.size()) << what;
        for (size_t k = 0; k < changes.size(); ++k) {
            // Half a hundredth either way keeps 10.05 s apart from 10.04 s and 10.06 s.
            EXPECT_NEAR(seen[i].second[k].at, changes[k].at, 0.005) << what << ", change " << k;
            EXPECT_EQ(seen[i].second[k].now, changes[k].now) << what << ", change " << k;
        }
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(Cutscene, PassingTheClosingStoryGivesTheGameBackAndRemovesTheDirector) {
    Chain c;
    start([&](Scene& s) { c = build_chain(s); });
    const double t0 = engine.time();
    c.director->PlayCutscene();
    // Typing has run for 0.1 s here, enough for the first letter of "Take the city."
    run_until(t0 + 24.1);
    EXPECT_EQ(c.panel->DialogText->text, "T") << "the story's first line types from 24 s";
    EXPECT_FALSE(manager->Levels[0].WholeInstruction->active_self());

    // The story has a single line, so one press passes its end. No frame runs before the checks
    // below, so the game must be given back within this call.
    c.panel->btnNext();
    EXPECT_EQ(c.camera->far_clip, 300);
    EXPECT_TRUE(manager->Levels[0].WholeInstruction->active_self()) << "the mission's briefing again";
    EXPECT_TRUE(manager->HelpingIns->active_self());
    EXPECT_TRUE(c.gameplay->active_self());
    for (uw::ControlGroup* g : c.screen) EXPECT_EQ(g->alpha(), 1) << g->name();
    EXPECT_FALSE(c.closing->active_self()) << "the closing scene goes with its story";

    // Turns empty when the director is removed, whereas the raw pointer in the chain would dangle.
    const uw::Ref<ManageCutsene> director(c.director);
    const double ended = engine.time();
    // Checking at 1.99 s and again at 2 s pins the delay from both sides.
    run_until(ended + 1.99);
    EXPECT_TRUE(director);
    run_until(ended + 2);
    EXPECT_FALSE(director) << "removed 2 s after the end";
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(Cutscene, TheGameplayCameraDrawsAsFarAsBeforeTheChainWhateverItDrewBefore) {
    // Covers distances above and below both the chain's 1 m and the later 300 m, including 0.5,
    // which the chain raises to 1.
    for (const float before : {1000.0f, 50.0f, 0.5f, 300.0f}) {
        Chain c;
        // Builds a new scene in each round, so the pointers of the previous round's chain must not
        // be used again.
        start([&](Scene& s) { c = build_chain(s); });
        c.camera->far_clip = before;
        c.director->PlayCutscene();
        engine.step();
        EXPECT_EQ(c.camera->far_clip, 1);
        // Ends the chain directly instead of playing it through to the closing story.
        c.director->DisableCutScene();
        // The distance set at the end is a fixed 300, whatever it was before: 1000 comes down to
        // it and 0.5 goes up to it.
        EXPECT_EQ(c.camera->far_clip, 300) << "drew " << before << " m before";
    }
}

TEST_F(Cutscene, ThePoliceCarsDriveOnlyWhileTheirSceneIsOnAndAllAlongItsForward) {
    PoliceScene* police = nullptr;
    std::vector<GameObject*> cars;
    start([&](Scene& s) {
        GameObject& scene = hidden(s, "Police");
        scene.transform().set_euler_angles({0, 90, 0});  // its forward is world +x
        police = &scene.add_component<PoliceScene>();
        // Facing every way but the scene's, and not inside it.
        for (const float yaw : {0.0f, 180.0f, -90.0f}) {
            // Each car starts at the origin, so one expected x serves all three.
            GameObject& car = s.create_object("PoliceCar");
            car.transform().set_euler_angles({0, yaw, 0});
            police->policeCars.emplace_back(car);
            cars.push_back(&car);
        }
    });
    auto where = [&](size_t i) { return cars[i]->transform().position(); };
    auto expect_at = [&](float x, const char* when) {
        for (size_t i = 0; i < cars.size(); ++i) {
            EXPECT_NEAR(where(i).x, x, 1e-3) << "car " << i << " " << when;
            // A car driving along its own forward would show up here: the one with yaw 0 would
            // move along z instead of x.
            EXPECT_NEAR(where(i).z, 0, 1e-3) << "car " << i << " " << when;
        }
    };

    run_real(1);
    expect_at(0, "before the scene is on");
    police->game_object().set_active(true);
    run_real(1);
    // The cars do 6 m per second of game time.
    expect_at(6, "after 1 s of the scene");
    // Real time passes but game time does not, so this second must add neither distance nor age to
    // the scene.
    engine.set_time_scale(0);
    run_real(1);
    expect_at(6, "while the game stands still");
    engine.set_time_scale(1);
    // Brings the scene to 1 + 4.5 = 5.5 s of game time, still short of its 6 s.
    run_real(4.5);
    EXPECT_TRUE(police->game_object().active_self());
    run_real(0.5);
    EXPECT_FALSE(police->game_object().active_self()) << "the scene ends itself 6 s after it began";
    // 6 s at 6 m/s makes 36 m; had the paused second counted, the scene would have ended earlier.
    expect_at(36, "when the scene ends");
    run_real(2);
    expect_at(36, "after the scene");
}

TEST_F(Cutscene, AScenePlaysOnceAndAMissingOneIsSkippedWithTheChainGoingOn) {
    Chain c;
    start([&](Scene& s) { c = build_chain(s, nullptr, {.fight = true, .police = true}); });
    const double t0 = engine.time();
    c.director->PlayCutscene();
    run_until(t0 + 5);
    c.director->PlayCutscene();  // asked again mid-chain: nothing
    // The arrest still comes at 16 s, so the missing fight and police scenes keep their time slots
    // instead of moving the chain forward.
    run_until(t0 + 16);
    EXPECT_TRUE(c.arrest->active_self());
    // A chain started again at 5 s would reach its arrest at 5 + 16 = 21 s, so 21.5 s is late
    // enough to see it.
    run_until(t0 + 21.5);
    EXPECT_FALSE(c.arrest->active_self()) << "a second chain would have switched it on again at 21 s";
    EXPECT_TRUE(c.closing->active_self());
    // These two were built but not given to the director, so nothing may switch them on.
    EXPECT_FALSE(c.fight->active_self());
    EXPECT_FALSE(c.police->active_self());
    const std::vector<std::string> errs = errors();
    // One error for each missing scene, in chain order, and none for the second call.
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_NE(errs[0].find("no FightScene to show"), std::string::npos) << errs[0];
    EXPECT_NE(errs[1].find("no PoliceScene to show"), std::string::npos) << errs[1];
}

TEST_F(Cutscene, AFightMissingItsFiguresStillRunsToItsEnd) {
    FightingScene* fight = nullptr;
    start([&](Scene& s) {
        GameObject& o = hidden(s, "Fight");
        fight = &o.add_component<FightingScene>();
        fight->gangsters.emplace_back(&figure(s, "Gangster1", &o, {2, 0, 5}, "walk", true, "Stand"));
        fight->Canvas = hidden(s, "FightOverlay", &o);  // no companion, no player figure, one gangster
    });
    const double on = engine.time();
    fight->game_object().set_active(true);
    // The scene is switched on without a director, yet its moments match the full timeline: 8.05
    // and 10.05 s, counted from its own activation.
    run_until(on + 8.05);
    EXPECT_TRUE(fight->Canvas->active_self());
    run_until(on + 10.05);
    EXPECT_FALSE(fight->game_object().active_self()) << "the scene still ends itself";
    // A missing second gangster must not keep the first from getting his order.
    EXPECT_FALSE(fight->gangsters[0]->get_bool("walk")) << "the gangster there still stops";
    // One line for each action that missed its figure.
    EXPECT_EQ(errors().size(), 4u);
}

TEST_F(Cutscene, ACueOnAMissionsContentPlaysTheChainAsThatMissionBegins) {
    // Mission 1 is the case where the chain must play, and mission 2 the one where it must not.
    for (const int32_t mission : {1, 2}) {
        Chain c;
        start(
            [&](Scene& s) {
                c = build_chain(s);
                // The cue sits under the content of mission 1, so its delay runs only when that
                // content comes on. The director stands outside it and exists in both missions.
                auto& cue = s.create_object("OpeningCue", &level(s, 1)).add_component<CutsceneCue>();
                cue.Director = c.director;
                cue.Delay = 0.6f;
            },
            mission);
        const double began = engine.time();  // the mission's content came on in the frame just run
        // Just short of the 0.6 s delay, then exactly at it, so a cue that fires too early or too
        // late fails.
        run_until(began + 0.59);
        EXPECT_FALSE(c.fight->active_self()) << "mission " << mission;
        run_until(began + 0.6);
        // The director hides itself on creation, so being active shows that the cue played it. In
        // mission 2 it has to stay hidden, with the fight off and the camera not cut to 1 m.
        EXPECT_EQ(c.director->game_object().active_self(), mission == 1) << "mission " << mission;
        EXPECT_EQ(c.fight->active_self(), mission == 1) << "mission " << mission;
        EXPECT_EQ(c.camera->far_clip == 1, mission == 1) << "mission " << mission;
    }
}

}  // namespace

// What the window does to look at the game never changes it: the same
// inputs on the same frames give the same log whether the window looks
// (lays the interface out, reads the HUD, finds whom the crosshair is on,
// follows the sounds) every frame or only when a click needs it.
#include <gtest/gtest.h>

#include <string>

#include "app/window/Audio.h"
#include "app/window/WindowSession.h"
#include "content/Content.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "profile/GameManager.h"
#include "profile/SceneIndex.h"
#include "profile/TestHooks.h"

namespace {

std::string play_mission_two(bool looking) {
    forget_profile_singletons_for_tests();
    std::string log;
    {
        uw::Engine engine;
        register_content(engine);
        GameManager::Instance().CurrentLevel = 2;
        engine.load_scene(scene_index::kMission);
        window::WindowSession session(engine);
        window::Mixer silent;  // no device opened: nothing heard, everything followed
        window::SoundView sound(silent);
        const double dt = engine.frame_time();
        for (int frame = 0; frame < 1800; ++frame) {
            if (frame == 90) {
                // The briefing's Play, touched where it is drawn.
                session.look(1280, 720);
                const uw::GameObject* close =
                    engine.active_scene()->find_path("Canvas/WholeInstruction/Mission2/Close");
                const window::UiNode* n = close ? session.layout().node_of(close) : nullptr;
                if (n) {
                    session.pointer_down(n->box.cx(), n->box.cy());
                    session.pointer_up(n->box.cx(), n->box.cy());
                }
            }
            if (frame == 120) session.key(window::Key::W, true);
            if (frame == 200) session.key(window::Key::A, true);
            if (frame == 230) session.key(window::Key::A, false);
            if (frame == 1100) session.key(window::Key::W, false);
            if (frame == 1110) session.key(window::Key::Space, true);
            if (frame == 1400) session.key(window::Key::Space, false);
            if (frame == 1410) session.action(window::Action::Reload);
            if (looking) {
                session.look(1280, 720);
                sound.follow(engine, session, 0, 0);
            }
            session.advance(dt);
        }
        for (const uw::LogLine& l : engine.log().lines()) log += uw::Log::format(l) + "\n";
    }
    forget_profile_singletons_for_tests();
    return log;
}

TEST(WindowView, LookingAtTheGameEveryFrameChangesNothingInIt) {
    const std::string seen = play_mission_two(true), unseen = play_mission_two(false);
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(seen, unseen);
}

// Sent to the background (the window minimised or hidden) the game holds
// still: no frame runs, nothing stays held, and its own pause is left as
// it was, so it comes back as it went.
TEST(WindowView, AHiddenWindowHoldsTheGameStillAndLeavesItsPauseAlone) {
    forget_profile_singletons_for_tests();
    uw::Engine engine;
    register_content(engine);
    GameManager::Instance().CurrentLevel = 2;
    engine.load_scene(scene_index::kMission);
    window::WindowSession session(engine);
    session.advance(1);
    engine.set_time_scale(0.5f);  // whatever the game had set
    const uint64_t frames = engine.frame();
    session.key(window::Key::W, true);
    ASSERT_TRUE(session.controls().held(window::Key::W));
    session.set_hidden(true);
    EXPECT_FALSE(session.controls().held(window::Key::W)) << "let go while hidden";
    session.advance(10);
    EXPECT_EQ(engine.frame(), frames) << "no frame ran while hidden";
    session.set_hidden(false);
    session.advance(0.1);
    EXPECT_GT(engine.frame(), frames);
    EXPECT_LT(engine.frame(), frames + 10) << "the hidden time is not caught up";
    EXPECT_FLOAT_EQ(engine.time_scale(), 0.5f);
    forget_profile_singletons_for_tests();
}

}  // namespace

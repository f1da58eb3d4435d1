/*
 * Plays clips through sources on scene objects and pauses them through the engine-wide sound
 * service, whose call record is read back at the end.
 */
#include "platform/audio/AudioSource.h"
#include "platform/audio/Sound.h"
#include "support/EngineFixture.h"

namespace {

using Sound = uw::testing::EngineTest;

TEST_F(Sound, ClipEndsByItselfInRealTimeUnlessSoundIsPaused) {
    auto& src = object("Coins").add_component<uw::AudioSource>();
    src.length = 0.5f;
    engine.set_time_scale(0);  // a stopped game still plays its sounds
    src.play();
    // At 1/60 s a frame this is 0.25 s, half the clip. The 60 paused frames add nothing, so 15
    // more reach 0.5 s.
    engine.run_frames(15);
    EXPECT_TRUE(src.is_playing());
    engine.service<uw::Sound>().pause_all();
    engine.run_frames(60);
    EXPECT_TRUE(src.is_playing()) << "paused sound does not advance";
    engine.service<uw::Sound>().unpause_all();
    engine.run_frames(15);
    EXPECT_FALSE(src.is_playing());

    auto& loop = object("Engine").add_component<uw::AudioSource>();
    loop.length = 0.1f;
    loop.loop = true;
    loop.play();
    // 0.5 s is five lengths of the clip.
    engine.run_frames(30);
    EXPECT_TRUE(loop.is_playing());
    loop.game_object().set_active(false);
    EXPECT_FALSE(loop.is_playing()) << "deactivating the object stops its sound";

    const auto& calls = engine.service<uw::Sound>().calls();
    // One play for each source.
    EXPECT_EQ(calls.count("play"), 2u);
    EXPECT_EQ(calls.count("pause"), 1u);
    EXPECT_EQ(calls.records()[0].detail, "Coins");
}

}  // namespace

// The clip player and the state-machine animator.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/reflect/Path.h"
#include "support/EngineFixture.h"

namespace uw::testing {
namespace {

// The reading a game makes of a body: the enabled state with weight above
// 0.6, the last such one winning; what was read before when none does.
std::string playing_by_weight(const AnimationPlayer& a, std::string before = "") {
    for (const AnimationState& s : a.states())
        if (s.enabled && s.weight > 0.6f) before = s.name;
    return before;
}

// Cross-fades its player from inside its own frame step, at a given frame.
class FadeDriver : public Component {
    UW_COMPONENT(FadeDriver)
public:
    Ref<AnimationPlayer> player;
    uint64_t at_frame = 0;
    void on_frame() override {
        if (engine().frame() == at_frame) player->cross_fade("Shoot");
    }
};
UW_DESCRIBE(FadeDriver, Component) {}

class AnimationTest : public EngineTest {
public:
    AnimationPlayer* body = nullptr;

    void SetUp() override {
        run([&](Scene& s) {
            body = &s.create_object("Gunman").add_component<AnimationPlayer>();
            body->add_clip("Run", 1.0f, WrapMode::Loop)
                .add_clip("Shoot", 1.0f, WrapMode::Loop)
                .add_clip("Die", 0.5f, WrapMode::Clamp)
                .add_clip("Hit", 0.5f, WrapMode::Once);
        });
        body->play("Run");
        engine.step();
    }
    float weight(const char* clip) const { return body->state(clip)->weight; }
    AnimationClip& clip(const char* name) {
        for (AnimationClip& c : body->clips)
            if (c.name == name) return c;
        throw std::logic_error(name);
    }
    bool enabled(const char* clip) const { return body->state(clip)->enabled; }
};

TEST_F(AnimationTest, CrossFadeMovesWeightsInAStraightLineAndEndsWithTheOthersStopped) {
    body->cross_fade("Shoot");  // the default fade, 0.3 s
    const struct {
        int frames;  // at 1/60 s
        float shoot, run;
    } cases[] = {{0, 0, 1}, {6, 1.0f / 3, 2.0f / 3}, {3, 0.5f, 0.5f}, {9, 1, 0}};
    for (auto c : cases) {
        engine.run_frames(c.frames);
        EXPECT_NEAR(weight("Shoot"), c.shoot, 1e-4) << c.frames;
        EXPECT_NEAR(weight("Run"), c.run, 1e-4) << c.frames;
    }
    EXPECT_TRUE(enabled("Shoot"));
    EXPECT_FALSE(enabled("Run"));
    EXPECT_FALSE(body->fading());
    // Shoot started from its beginning when the fade began.
    EXPECT_NEAR(body->state("Shoot")->time, 0.3f, 1e-4);
}

TEST_F(AnimationTest, TheGameReadsWhatABodyPlaysMidFade) {
    body->cross_fade("Shoot", 0.3f);
    EXPECT_EQ(playing_by_weight(*body), "Run");
    engine.run_frames(6);  // 1/3 of the way
    EXPECT_EQ(playing_by_weight(*body), "Run");
    engine.run_frames(3);  // half way: neither is above 0.6, the earlier reading stands
    EXPECT_EQ(playing_by_weight(*body, "Run"), "Run");
    EXPECT_EQ(playing_by_weight(*body), "");
    engine.run_frames(3);  // 2/3
    EXPECT_EQ(playing_by_weight(*body), "Shoot");
    EXPECT_EQ(body->current_clip(), "Shoot");
}

TEST_F(AnimationTest, ADisabledPlayerFreezesEveryClipWhereItIs) {
    body->cross_fade("Shoot", 0.3f);
    engine.run_frames(6);
    body->set_enabled(false);
    const float run_time = body->state("Run")->time;
    engine.run_frames(60);
    EXPECT_NEAR(weight("Shoot"), 1.0f / 3, 1e-4);
    EXPECT_NEAR(weight("Run"), 2.0f / 3, 1e-4);
    EXPECT_FLOAT_EQ(body->state("Run")->time, run_time);
    // Enabled again, it goes on from there: the rest of the fade takes the
    // rest of the time.
    body->set_enabled(true);
    engine.run_frames(11);
    EXPECT_TRUE(body->fading());
    engine.run_frames(1);
    EXPECT_FALSE(body->fading());
    EXPECT_FLOAT_EQ(weight("Shoot"), 1);
    // Time scale 0 freezes it the same way.
    engine.set_time_scale(0);
    const float shoot_time = body->state("Shoot")->time;
    engine.run_frames(10);
    EXPECT_FLOAT_EQ(body->state("Shoot")->time, shoot_time);
}

TEST_F(AnimationTest, ReadsDoNotDependOnTheOrderOfFrameSteps) {
    // A driver placed before the body and one placed after it fade at the
    // same frame; both bodies read the same at every frame after.
    AnimationPlayer *before = nullptr, *after = nullptr;
    run([&](Scene& s) {
        auto& d1 = s.create_object("Driver1").add_component<FadeDriver>();
        for (auto** p : {&before, &after}) {
            *p = &s.create_object("Body").add_component<AnimationPlayer>();
            (*p)->add_clip("Run", 1, WrapMode::Loop).add_clip("Shoot", 1, WrapMode::Loop);
        }
        auto& d2 = s.create_object("Driver2").add_component<FadeDriver>();
        d1.player = before;
        d2.player = after;
        d1.at_frame = d2.at_frame = engine.frame() + 3;
    });
    for (AnimationPlayer* p : {before, after}) p->play("Run");
    for (int i = 0; i < 25; ++i) {
        engine.step();
        EXPECT_FLOAT_EQ(before->state("Shoot")->weight, after->state("Shoot")->weight) << i;
    }
    EXPECT_FLOAT_EQ(after->state("Shoot")->weight, 1);
}

TEST_F(AnimationTest, AskingEveryFrameForTheSameFadeDoesNotRestartIt) {
    body->cross_fade("Shoot");
    for (int i = 0; i < 17; ++i) {
        engine.step();
        body->cross_fade("Shoot");
    }
    engine.step();
    EXPECT_FLOAT_EQ(weight("Shoot"), 1);
    EXPECT_FALSE(enabled("Run"));
    // Asked again once it plays alone, nothing changes either.
    body->cross_fade("Shoot");
    EXPECT_FALSE(body->fading());
}

TEST_F(AnimationTest, PlayIsAHardSwitchThatLeavesAPlayingClipWhereItIs) {
    engine.run_frames(30);
    body->cross_fade("Shoot");
    engine.run_frames(3);
    body->play("Run");
    EXPECT_FLOAT_EQ(weight("Run"), 1);
    EXPECT_FALSE(enabled("Shoot"));
    EXPECT_FLOAT_EQ(weight("Shoot"), 0);
    EXPECT_FALSE(body->fading());
    // Run was playing all along: half a second and three frames in.
    EXPECT_NEAR(body->state("Run")->time, 34 / 60.0f, 1e-4);
    body->play("Hit");
    EXPECT_FLOAT_EQ(body->state("Hit")->time, 0);
}

TEST_F(AnimationTest, EachWrapModeEndsItsClipItsOwnWay) {
    const struct {
        const char* clip;
        float speed;
        int frames;
        bool enabled;
        float time;
    } cases[] = {
        {"Hit", 1, 29, true, 29 / 60.0f},  // once: still on just before its end
        {"Hit", 1, 30, false, 0},          // ... and stopped at it
        {"Hit", 2, 15, false, 0},          // twice as fast, half the time
        {"Die", 1, 90, true, 0.5f},        // clamp: holds the last pose
        {"Run", 1, 75, true, 0.25f},       // loop: over again
    };
    for (auto c : cases) {
        body->stop();
        clip(c.clip).speed = c.speed;
        body->play(c.clip);
        engine.run_frames(c.frames);
        EXPECT_EQ(enabled(c.clip), c.enabled) << c.clip << " " << c.frames;
        EXPECT_NEAR(body->state(c.clip)->time, c.time, 1e-4) << c.clip << " " << c.frames;
        clip(c.clip).speed = 1;
    }
    EXPECT_FLOAT_EQ(body->clip_length("Die"), 0.5f);
}

TEST_F(AnimationTest, AClipItDoesNotHaveIsAnErrorThatChangesNothing) {
    EXPECT_FALSE(body->play("Fly"));
    EXPECT_FALSE(body->cross_fade("Fly"));
    EXPECT_FLOAT_EQ(body->clip_length("Fly"), 0);
    EXPECT_TRUE(enabled("Run"));
    EXPECT_EQ(engine.log().error_count(), 3u);
    EXPECT_TRUE(engine.log().contains("AnimationPlayer on \"Gunman\": no clip \"Fly\" to play"));
}

TEST_F(AnimationTest, ScenariosDriveAndReadThePlayerByName) {
    EXPECT_EQ(engine.call_operation(*body, "CrossFade", Value("Shoot")), "");
    engine.run_frames(9);
    Place p;
    ASSERT_EQ(resolve_path(body, body->type(), ".states[1].weight", p), "");
    EXPECT_NEAR(p.get().as_float(), 0.5f, 1e-4);
    ASSERT_EQ(resolve_path(body, body->type(), ".states[1].name", p), "");
    EXPECT_EQ(p.get().as_text(), "Shoot");
    EXPECT_EQ(engine.call_operation(*body, "Play", Value("Die")), "");
    ASSERT_EQ(resolve_path(body, body->type(), ".playing", p), "");
    EXPECT_EQ(p.get().as_text(), "Die");
}

// ---------------------------------------------------------------- animator

class AnimatorTest : public EngineTest {
public:
    Animator* walker = nullptr;

    // A passer-by: walks, runs while "run" is set, falls dead from any state.
    void SetUp() override {
        run([&](Scene& s) {
            walker = &s.create_object("Civilian").add_component<Animator>();
            walker->add_state("walk").add_state("run").add_state("Die").add_state("Die2").add_state("hurt");
            walker->add_parameter("run").add_parameter("hurt");
            walker->add_transition("walk", "run", {{"run", true}});
            walker->add_transition("run", "walk", {{"run", false}});
            walker->add_transition("", "hurt", {{"hurt", true}, {"run", false}});
        });
        engine.step();
    }
};

TEST_F(AnimatorTest, TransitionsFollowTheParametersAndPlayJumpsStraightThere) {
    EXPECT_EQ(walker->current_state(), "walk");
    const struct {
        const char* parameter;
        bool value;
        const char* state;
    } steps[] = {
        {"run", true, "run"},
        {"run", false, "walk"},
        {"hurt", true, "hurt"},  // from any state, once both conditions hold
        {"run", true, "hurt"},   // hurt has no way out on "run"
    };
    for (auto s : steps) {
        walker->set_bool(s.parameter, s.value);
        EXPECT_EQ(walker->current_state(), std::string(s.state)) << s.parameter << " " << s.value;
        EXPECT_EQ(walker->get_bool(s.parameter), s.value);
    }
    EXPECT_TRUE(walker->play("Die2"));
    EXPECT_TRUE(walker->is_in_state("Die2"));
    engine.run_frames(30);
    EXPECT_NEAR(walker->time_in_state(), 0.5, 1e-6);
}

TEST_F(AnimatorTest, ADisabledAnimatorTakesWritesButNoTransitionUntilEnabled) {
    walker->set_enabled(false);
    walker->set_bool("run", true);
    engine.run_frames(5);
    EXPECT_EQ(walker->current_state(), "walk");
    walker->set_enabled(true);
    EXPECT_EQ(walker->current_state(), "run");
}

TEST_F(AnimatorTest, ParameterWrittenByNameTakesEffectAtTheNextFrameStep) {
    Place p;
    ASSERT_EQ(resolve_path(walker, walker->type(), ".parameters[0].value", p), "");
    ASSERT_EQ(p.set(Value(true)), "");
    engine.step();
    ASSERT_EQ(resolve_path(walker, walker->type(), ".state", p), "");
    EXPECT_EQ(p.get().as_text(), "run");
}

TEST_F(AnimatorTest, ALoopInTheGraphIsCutAndToldOnce) {
    walker->add_transition("run", "walk", {{"run", true}});  // with walk -> run, both hold at once
    walker->set_bool("run", true);
    // Five states: six moves at most, then it stops where the cut left it.
    EXPECT_EQ(walker->state_changes(), 1 + 6);
    EXPECT_EQ(walker->current_state(), "walk");
    engine.run_frames(3);
    EXPECT_EQ(engine.log().error_count(), 1u);
    EXPECT_TRUE(engine.log().contains(
        "Animator on \"Civilian\": transitions go round in a loop, stopped in state \"walk\""));
}

TEST_F(AnimatorTest, AStateWithMotionCarriesItsObjectWhileItPlaysAndRunsOnly) {
    GameObject& o = walker->game_object();
    o.transform().set_rotation(Quat::from_euler(0, 90, 0));  // facing east
    walker->add_motion("run", {0, 0, 3});
    walker->add_motion("hurt", {}, 90);
    engine.run_frames(30);
    EXPECT_TRUE(near(o.transform().position(), {0, 0, 0})) << "walk has no motion";
    walker->set_bool("run", true);
    engine.run_frames(30);
    EXPECT_TRUE(near(o.transform().position(), {1.5f, 0, 0}, 1e-3f)) << to_text(o.transform().position());
    walker->set_enabled(false);
    engine.run_frames(30);
    EXPECT_TRUE(near(o.transform().position(), {1.5f, 0, 0}, 1e-3f)) << "disabled, it holds still";
    walker->set_enabled(true);
    walker->set_bool("run", false);
    walker->set_bool("hurt", true);
    engine.run_frames(60);  // a second at 90 degrees a second: from east to south
    EXPECT_TRUE(near(o.transform().forward(), {0, 0, -1}, 1e-3f)) << to_text(o.transform().forward());
    EXPECT_TRUE(near(o.transform().position(), {1.5f, 0, 0}, 1e-3f));
}

TEST_F(AnimatorTest, UnknownStatesAndParametersAreErrors) {
    EXPECT_FALSE(walker->play("fly"));
    EXPECT_FALSE(walker->set_bool("jump", true));
    EXPECT_EQ(walker->current_state(), "walk");
    EXPECT_TRUE(engine.log().contains("Animator on \"Civilian\": no state \"fly\" to play"));
    EXPECT_TRUE(engine.log().contains("Animator on \"Civilian\": no parameter \"jump\""));
}

}  // namespace
}  // namespace uw::testing

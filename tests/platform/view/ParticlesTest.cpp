// Particle effects: playing, stopping, clearing, and effects that end by
// themselves.

#include <gtest/gtest.h>

#include "platform/reflect/Path.h"
#include "platform/view/ParticleEffects.h"
#include "platform/view/ParticleSystem.h"
#include "support/EngineFixture.h"

namespace uw::testing {
namespace {

// The shared effect gives birth every 0.1 s, which is six frames, and each particle lives 1 s.
// Tests override single settings before they call play().
class ParticlesTest : public EngineTest {
public:
    ParticleSystem* glow = nullptr;

    void SetUp() override {
        run([&](Scene& s) {
            GameObject& zone = s.create_object("ATM");
            zone.transform().set_position({5, 0, 0});
            glow = &zone.add_component<ParticleSystem>();
            // Nothing may be emitted before play(), or the frame counts in the tests would start
            // from the wrong moment.
            glow->play_on_awake = false;
            glow->settings.rate = 10;
            glow->settings.lifetime = 1;
            glow->settings.duration = 2;
        });
    }
};

TEST_F(ParticlesTest, ParticlesAreBornAtTheirRateAndDieAtTheirLifetime) {
    glow->play();
    // Alive is born minus dead. At frame 90 (1.5 s) 15 were born and the 5 from the first half
    // second have died, leaving 10; after 2 s births end and the count only falls.
    const struct {
        int frames;  // at 1/60 s, from the play
        int alive;
    } cases[] = {{6, 1}, {30, 5}, {60, 10}, {90, 10}, {120, 10}, {150, 5}, {180, 0}};
    int at = 0;
    for (auto c : cases) {
        engine.run_frames(c.frames - at);
        at = c.frames;
        EXPECT_EQ(glow->particle_count(), c.alive) << c.frames;
    }
    // The emission was over at 2 s and the last particle died at 3 s: the
    // effect has stopped by itself.
    EXPECT_FALSE(glow->is_playing());
    EXPECT_FALSE(glow->is_alive());
}

TEST_F(ParticlesTest, StoppingLetsTheParticlesOutFinishAndClearingRemovesThem) {
    // Looping rules out the effect ending by itself, so what follows is the work of stop().
    glow->settings.looping = true;
    glow->play();
    engine.run_frames(60);
    glow->stop();
    EXPECT_FALSE(glow->is_playing());
    EXPECT_FALSE(glow->is_emitting());
    EXPECT_TRUE(glow->is_alive());
    EXPECT_EQ(glow->particle_count(), 10);
    // Now at 1.5 s: the particles born from 0.1 to 0.5 s are gone, those from 0.6 to 1.0 s remain.
    engine.run_frames(30);
    EXPECT_EQ(glow->particle_count(), 5);  // no new ones, the old ones dying
    engine.run_frames(30);
    EXPECT_EQ(glow->particle_count(), 0);
    EXPECT_FALSE(glow->is_alive());

    glow->play();
    engine.run_frames(60);
    glow->clear();
    EXPECT_EQ(glow->particle_count(), 0);
    EXPECT_TRUE(glow->is_playing());  // clearing is not stopping
    // Emission carries on after the clear, and one birth interval brings one new particle.
    engine.run_frames(6);
    EXPECT_EQ(glow->particle_count(), 1);
}

TEST_F(ParticlesTest, BurstsAndTheCapOnLiveParticles) {
    glow->settings.rate = 0;
    glow->settings.burst = 40;
    glow->settings.max_particles = 25;
    glow->settings.looping = true;
    glow->settings.duration = 0.5f;
    // The burst comes out inside play() itself, before any frame, and the cap cuts its 40 down to
    // 25.
    glow->play();
    EXPECT_EQ(glow->particle_count(), 25);
    // At 0.5 s the cap is still full, so that burst adds nothing. At 1 s the dead must make room
    // before the new burst is counted against the cap, or the effect would be left empty.
    engine.run_frames(60);  // bursts at 0.5 s and 1 s; the first ones are gone at 1 s
    EXPECT_EQ(glow->particle_count(), 25);
    glow->stop();
    engine.run_frames(60);
    EXPECT_EQ(glow->particle_count(), 0);
}

TEST_F(ParticlesTest, ParticlesDriftAlongTheEmitterAndADisabledEffectFreezes) {
    glow->settings.start_speed = 2;
    glow->play();
    engine.run_frames(30);
    auto ps = glow->particles();
    ASSERT_EQ(ps.size(), 5u);
    // The oldest particle comes first. In 0.4 s at speed 2 it has moved 0.8 from the emitter at x
    // = 5.
    EXPECT_NEAR(ps[0].age, 0.4f, 1e-4);                      // born at 0.1 s
    EXPECT_TRUE(near(ps[0].position, {5, 0, 0.8f}, 1e-4f));  // forward is +z
    glow->set_enabled(false);
    // These 2 s are longer than a lifetime, so the count and age could not hold if the effect
    // still ran.
    engine.run_frames(120);
    EXPECT_EQ(glow->particle_count(), 5);
    EXPECT_NEAR(glow->particles()[0].age, 0.4f, 1e-4);
}

TEST_F(ParticlesTest, SpawnedEffectsEndByThemselvesAndTakeTheirObjectWithThem) {
    auto& effects = engine.service<ParticleEffects>();
    ParticleSettings blood;
    blood.rate = 0;
    blood.burst = 12;
    blood.lifetime = 0.5f;
    blood.duration = 0.1f;
    blood.looping = true;  // a spawned effect plays once whatever it says
    effects.define("Blood", blood);
    Ref<GameObject> spray = effects.spawn("Blood", {1, 2, 3});
    // The reference turns false once the object is destroyed, so it is checked before each use.
    ASSERT_TRUE(spray);
    EXPECT_EQ(spray->get_component<ParticleSystem>()->particle_count(), 12);
    // 29 frames are 0.483 s, just short of the 0.5 s lifetime, and two more pass it. The emission
    // ended at 0.1 s, so the object has to wait for its last particle.
    engine.run_frames(29);
    ASSERT_TRUE(spray);
    EXPECT_EQ(spray->get_component<ParticleSystem>()->particle_count(), 12);
    engine.run_frames(2);
    EXPECT_FALSE(spray);
    EXPECT_EQ(effects.spawn("Nothing", {}), nullptr);
}

TEST_F(ParticlesTest, ScenariosStopAndReadAnEffectByName) {
    glow->play();
    engine.run_frames(30);
    // An empty string means success, here and from resolve_path, which fills in the place to read
    // from.
    EXPECT_EQ(engine.call_operation(*glow, "Stop", {}, nullptr, false), "");
    Place p;
    ASSERT_EQ(resolve_path(glow, glow->type(), ".isPlaying", p), "");
    EXPECT_FALSE(p.get().as_bool());
    // The particles already out outlast the stop, so the five born in 0.5 s are still counted.
    ASSERT_EQ(resolve_path(glow, glow->type(), ".particleCount", p), "");
    EXPECT_EQ(p.get().as_int(), 5);
    ASSERT_EQ(resolve_path(glow, glow->type(), ".settings.rate", p), "");
    EXPECT_FLOAT_EQ(p.get().as_float(), 10);
}

}  // namespace
}  // namespace uw::testing

#pragma once
// A particle effect on a scene object: smoke, sparks, a blood spray, the
// glow of a zone. The effect draws nothing itself: what is alive (how many
// particles, where, how old) is what there is to read, and a view draws
// that.
//
// Playing emits a burst at the start of each cycle and `rate` particles a
// second through it; every particle lives `lifetime` seconds of game time
// and drifts along the emitter's forward axis at `start_speed`. Stopping
// ends the emission and lets the particles already out finish; clearing
// removes them at once. A non-looping effect stops by itself once its
// emission is over and its last particle has died, and a spawned effect
// then removes its object.
//
// Births happen at exact times (the n-th particle of a play at n / rate
// seconds), so the count read at any moment does not depend on the order
// of the frame steps. A disabled effect freezes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/math/Math.h"

namespace uw {

struct ParticleSettings {
    UW_RECORD(ParticleSettings)
    float duration = 1;           // seconds of one emission cycle
    bool looping = false;         // emits cycle after cycle until stopped
    float rate = 10;              // particles per second while emitting
    int32_t burst = 0;            // particles at the start of every cycle
    float lifetime = 1;           // seconds each particle lives
    float start_speed = 0;        // metres per second along the emitter's forward axis
    int32_t max_particles = 256;  // alive at once; births beyond it are dropped
    // How a view shows each particle: a soft round spot of this colour and
    // width that fades as the particle ages.
    Vec3 colour{1, 0.9f, 0.7f};  // 0..1
    float size = 0.2f;           // metres across
};

struct Particle {
    Vec3 position{};
    float age = 0;  // seconds
};

class ParticleSystem : public Component {
    UW_COMPONENT(ParticleSystem)
public:
    ParticleSettings settings;
    bool play_on_awake = true;
    // Removes the object once the effect has played and nothing is left.
    bool destroy_when_done = false;

    void play();
    void stop();   // existing particles finish
    void clear();  // removes every particle now

    bool is_playing() const;
    bool is_emitting() const;
    // Playing, or particles still alive.
    bool is_alive() const;
    int32_t particle_count() const;
    std::vector<Particle> particles() const;

    // An object of that name at the pose, playing an effect with these
    // settings once and gone when it is over. None without a running scene.
    static GameObject* spawn(const ParticleSettings& settings, std::string name, Vec3 position,
                             Quat rotation = {});

    void on_create() override;
    void on_enable() override;
    void on_disable() override;
    void on_frame() override;

private:
    struct Live {
        double birth;
        Vec3 origin;
        Vec3 velocity;
    };
    void sync() const;
    void advance_to(double t) const;
    void emit_until(double t) const;
    void add(double birth, double t) const;

    mutable std::vector<Live> live_;
    mutable double clock_ = 0;     // the effect's own time: game time while it runs
    mutable double started_ = 0;   // on that clock
    mutable int64_t emitted_ = 0;  // by rate, since the play began
    mutable int64_t bursts_ = 0;   // cycles whose burst is out
    mutable bool playing_ = false;
    mutable bool finished_ = false;  // played, and nothing left
    double offset_ = 0;              // game time minus the effect's time
    bool running_ = false;
    bool played_ = false;
};

}  // namespace uw

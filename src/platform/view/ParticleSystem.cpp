#include "platform/view/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/view/Look.h"

namespace uw {

namespace {
double game_now() {
    Engine* e = Engine::current_or_null();
    return e ? e->time() : 0.0;
}

// A cycle shorter than a physics step would only multiply bursts nobody
// can tell apart, and would let a bad setting spin the emitter.
constexpr double kShortestCycle = 0.02;
// Births further back than this many are never looked at one by one.
constexpr double kMostBirths = 1e12;
}  // namespace

void ParticleSystem::on_create() {
    clock_ = 0;
    offset_ = game_now();
    if (play_on_awake) play();
}

void ParticleSystem::on_enable() {
    offset_ = game_now() - clock_;
    running_ = true;
    engine().service<Drawables>().add(*this);
}

void ParticleSystem::on_disable() {
    sync();
    running_ = false;
    engine().service<Drawables>().remove(*this);
}

void ParticleSystem::on_frame() {
    sync();
    // played_ protects an effect that has not been started yet, and finished_ makes the destroy
    // request go out once per play.
    if (destroy_when_done && played_ && !finished_ && !is_alive()) {
        finished_ = true;
        engine().destroy(game_object());
    }
}

void ParticleSystem::sync() const {
    if (!running_) return;
    const double t = game_now() - offset_;
    if (t > clock_) advance_to(t);
}

void ParticleSystem::advance_to(double t) const {
    // The dead make room first: births up to `t` count against the cap
    // only with the particles still alive at `t`.
    const double life = settings.lifetime;
    // Lifetime comes from the settings, not from the particle, so changing it also affects
    // particles already out.
    std::erase_if(live_, [&](const Live& p) { return p.birth + life <= t + kTimeEpsilon; });
    if (playing_) emit_until(t);
    clock_ = t;
    // A non-looping play stays playing_ past its duration until live_ is empty. A jump beyond the
    // last death ends it within this one call.
    const bool emission_over = !settings.looping && t - started_ + kTimeEpsilon >= settings.duration;
    if (playing_ && emission_over && live_.empty()) playing_ = false;
}

void ParticleSystem::emit_until(double t) const {
    const double elapsed = t - started_;
    const double life = settings.lifetime;
    if (settings.burst > 0) {
        const double cycle = std::max(kShortestCycle, static_cast<double>(settings.duration));
        int64_t due = 1;
        // The first burst falls at the very start, hence the + 1: with a 2 second cycle, 5 seconds
        // in, floor(2.5) + 1 = 3 bursts are due, at 0, 2 and 4.
        if (settings.looping) due = static_cast<int64_t>(std::min(kMostBirths, elapsed / cycle)) + 1;
        // Bursts that would be dead by now are skipped, not made and dropped.
        const double gone = std::floor((t - life - started_) / cycle);
        if (gone > static_cast<double>(bursts_)) bursts_ = static_cast<int64_t>(std::min(kMostBirths, gone));
        for (; bursts_ < due; ++bursts_) {
            const double birth = started_ + static_cast<double>(bursts_) * cycle;
            for (int32_t i = 0; i < settings.burst; ++i) add(birth, t);
        }
    }
    const double rate = settings.rate;
    if (rate > 0 && std::isfinite(rate)) {
        const double until =
            settings.looping ? elapsed : std::min(elapsed, static_cast<double>(settings.duration));
        // The small nudge saves a birth due right now from rounding: at rate 10, a time of 0.3 may
        // multiply out just under 3. Capping before the cast keeps a huge product within int64_t.
        const auto due = static_cast<int64_t>(std::min(kMostBirths, std::floor(until * rate + 1e-6)));
        int64_t k = emitted_ + 1;
        // After a long gap this jumps to the first birth that can still be alive: at rate 10 and
        // lifetime 1, 5 seconds in, (5 - 1) * 10 + 1 = 41, since the 40th was born at 4 and has
        // just died.
        const double first_alive = std::floor((t - life - started_) * rate) + 1;
        if (first_alive > static_cast<double>(k))
            k = static_cast<int64_t>(std::min(kMostBirths, first_alive));
        const auto cap = static_cast<size_t>(std::max(0, settings.max_particles));
        for (; k <= due && live_.size() < cap; ++k) add(started_ + static_cast<double>(k) / rate, t);
        // Births the cap held back are counted too, so they stay dropped instead of appearing late
        // when room opens.
        emitted_ = std::max(emitted_, due);
    }
}

// Uses the emitter's pose at the time of the sync, not at `birth`, so particles caught up in one
// step share an origin.
void ParticleSystem::add(double birth, double t) const {
    if (birth + settings.lifetime <= t + kTimeEpsilon) return;
    if (live_.size() >= static_cast<size_t>(std::max(0, settings.max_particles))) return;
    const Transform& tr = transform();
    live_.push_back({birth, tr.position(), tr.forward() * settings.start_speed});
}

void ParticleSystem::play() {
    sync();
    played_ = true;
    finished_ = false;
    // A call during a play does not restart it; stop() has to come first, as in spawn().
    if (playing_) return;
    playing_ = true;
    started_ = clock_;
    emitted_ = 0;
    bursts_ = 0;
    // Nothing has elapsed yet, so this lets out the first burst at once; births by rate begin 1 /
    // rate seconds later.
    emit_until(clock_);
}

void ParticleSystem::stop() {
    sync();
    playing_ = false;
}

void ParticleSystem::clear() {
    sync();
    live_.clear();
}

bool ParticleSystem::is_playing() const {
    sync();
    return playing_;
}

// Turns false at the end of a non-looping duration, while is_playing() holds until the last
// particle has died.
bool ParticleSystem::is_emitting() const {
    sync();
    return playing_ && (settings.looping || clock_ - started_ + kTimeEpsilon < settings.duration);
}

bool ParticleSystem::is_alive() const {
    sync();
    return playing_ || !live_.empty();
}

int32_t ParticleSystem::particle_count() const {
    sync();
    return static_cast<int32_t>(live_.size());
}

std::vector<Particle> ParticleSystem::particles() const {
    sync();
    std::vector<Particle> out;
    out.reserve(live_.size());
    for (const Live& p : live_) {
        const auto age = static_cast<float>(clock_ - p.birth);
        out.push_back({p.origin + p.velocity * age, age});
    }
    return out;
}

GameObject* ParticleSystem::spawn(const ParticleSettings& settings, std::string name, Vec3 position,
                                  Quat rotation) {
    Engine* e = Engine::current_or_null();
    Scene* scene = e ? e->active_scene() : nullptr;
    if (!scene || !scene->running()) return nullptr;
    GameObject& o = scene->create_object(std::move(name));
    o.transform().set_position(position);
    o.transform().set_rotation(rotation);
    auto& ps = o.add_component<ParticleSystem>();
    ps.settings = settings;
    ps.settings.looping = false;  // a spawned effect ends by itself
    ps.destroy_when_done = true;
    ps.stop();  // it began with the settings it was made with
    ps.play();
    return &o;
}

UW_DESCRIBE(ParticleSettings, NoBase) {
    d.field("duration", &ParticleSettings::duration)
        .field("looping", &ParticleSettings::looping)
        .field("rate", &ParticleSettings::rate)
        .field("burst", &ParticleSettings::burst)
        .field("lifetime", &ParticleSettings::lifetime)
        .field("startSpeed", &ParticleSettings::start_speed)
        .field("maxParticles", &ParticleSettings::max_particles)
        .field("colour", &ParticleSettings::colour)
        .field("size", &ParticleSettings::size);
}

UW_DESCRIBE(ParticleSystem, Component) {
    // The properties go through the query methods, so reading one brings the effect up to date
    // first.
    d.field("settings", &ParticleSystem::settings)
        .field("playOnAwake", &ParticleSystem::play_on_awake)
        .field("destroyWhenDone", &ParticleSystem::destroy_when_done)
        .property<bool>("isPlaying", [](ParticleSystem& p) { return p.is_playing(); })
        .property<bool>("isAlive", [](ParticleSystem& p) { return p.is_alive(); })
        .property<int32_t>("particleCount", [](ParticleSystem& p) { return p.particle_count(); })
        .op("Play", &ParticleSystem::play)
        .op("Stop", &ParticleSystem::stop)
        .op("Clear", &ParticleSystem::clear);
}

}  // namespace uw

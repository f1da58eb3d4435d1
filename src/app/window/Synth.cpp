#include "app/window/Synth.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace window {

namespace {

constexpr float kTau = 6.28318530718f;
constexpr float kRate = Synth::kRate;

// A steady noise: the same clip every run.
struct Noise {
    uint32_t state = 0x9e3779b9u;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

using Voice = std::function<float(float t)>;

Clip make(float seconds, bool loop, const Voice& v) {
    Clip c;
    c.loop = loop;
    const auto n = static_cast<size_t>(seconds * kRate);
    c.samples.resize(n);
    for (size_t i = 0; i < n; ++i) c.samples[i] = std::clamp(v(static_cast<float>(i) / kRate), -1.0f, 1.0f);
    return c;
}

float decay(float t, float rate) { return std::exp(-t * rate); }
float sine(float t, float hz) { return std::sin(kTau * hz * t); }
float saw(float t, float hz) { return 2.0f * (t * hz - std::floor(t * hz + 0.5f)); }
float square(float t, float hz) { return std::fmod(t * hz, 1.0f) < 0.5f ? 1.0f : -1.0f; }
// Of a note `n` semitones from A4.
float note(float n) { return 440.0f * std::exp2(n / 12.0f); }

// A shot: a burst of noise, darker as it dies, over a low thump.
Clip shot(float length, float thump_hz, float bright) {
    Noise noise;
    float low = 0;
    return make(length, false, [=](float t) mutable {
        const float n = noise.next();
        low += (n - low) * (0.15f + bright * decay(t, 30));
        return (low * 1.4f * decay(t, 16) + sine(t, thump_hz * (1 - t)) * 0.7f * decay(t, 28)) * 0.9f;
    });
}

Clip click(float length, float hz, float level) {
    Noise noise;
    return make(length, false, [=](float t) mutable {
        return (sine(t, hz) * 0.6f + noise.next() * 0.4f) * decay(t, 90) * level;
    });
}

Clip reload() {
    const Clip a = click(0.05f, 2600, 0.7f), b = click(0.06f, 1800, 0.8f);
    Noise noise;
    Clip c = make(0.5f, false, [&](float t) {
        // The slide between the two clicks.
        return t > 0.08f && t < 0.22f ? noise.next() * 0.12f * std::sin(kTau * (t - 0.08f) / 0.28f) : 0.0f;
    });
    for (size_t i = 0; i < a.samples.size(); ++i) c.samples[i] += a.samples[i];
    const auto at = static_cast<size_t>(0.36f * kRate);
    for (size_t i = 0; i < b.samples.size() && at + i < c.samples.size(); ++i)
        c.samples[at + i] += b.samples[i];
    return c;
}

// An engine turning over: a loop of whole cycles, so it repeats cleanly;
// its pitch follows the speed by the speed it is played at.
Clip engine(float hz, float buzz) {
    Noise noise;
    const float length = std::round(0.5f * hz) / hz;
    return make(length, true, [=](float t) mutable {
        const float fire = std::pow(std::fmod(t * hz, 1.0f), 3.0f);
        return (saw(t, hz) * 0.35f + square(t, hz * 2) * 0.12f * buzz + (1 - fire) * 0.25f +
                noise.next() * 0.05f) *
               0.55f;
    });
}

// A bar of music from a pattern: a bass line, chords and a beat.
struct Song {
    float bpm;
    std::vector<float> bass;               // one note a beat, semitones from A4; NaN: rest
    std::vector<std::vector<float>> pads;  // one chord a bar
    bool drums;
    float level;
};

Clip music(const Song& s) {
    const float beat = 60.0f / s.bpm;
    const float length = beat * static_cast<float>(s.bass.size());
    Noise noise;
    return make(length, true, [=](float t) mutable {
        const auto k = static_cast<size_t>(t / beat);
        const float in = t - static_cast<float>(k) * beat;
        float v = 0;
        if (const float b = s.bass[k % s.bass.size()]; !std::isnan(b))
            v += (saw(t, note(b - 24)) * 0.5f + sine(t, note(b - 24)) * 0.5f) * decay(in, 5) * 0.45f;
        const std::vector<float>& chord = s.pads[(k / 4) % s.pads.size()];
        for (float n : chord) v += sine(t, note(n)) * 0.08f * (0.6f + 0.4f * sine(t, 0.5f));
        if (s.drums) {
            if (k % 2 == 0) v += sine(in, 60 * (1 - in)) * decay(in, 14) * 0.7f;
            if (k % 2 == 1) v += noise.next() * decay(in, 22) * 0.35f;
            const float half = std::fmod(t, beat * 0.5f);
            v += noise.next() * decay(half, 80) * 0.08f;
        }
        return v * s.level;
    });
}

Clip jingle(const std::vector<float>& notes, float step, float hold) {
    const float length = step * static_cast<float>(notes.size()) + hold;
    return make(length, false, [=](float t) {
        float v = 0;
        for (size_t i = 0; i < notes.size(); ++i) {
            const float at = step * static_cast<float>(i);
            if (t < at) break;
            const float in = t - at, hz = note(notes[i]);
            v += (sine(in, hz) * 0.6f + square(in, hz) * 0.1f) * decay(in, i + 1 == notes.size() ? 2.5f : 6) *
                 0.5f;
        }
        return v;
    });
}

uint32_t hash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

}  // namespace

Synth::Synth() {
    const float nan = std::nanf("");
    clips_["GunShot"] = shot(0.32f, 90, 0.5f);
    clips_["Shot"] = shot(0.24f, 130, 0.9f);
    clips_["Reload"] = reload();
    {
        Noise noise;
        clips_["Hit"] = make(0.2f, false, [&](float t) {
            return (sine(t, 150 - 300 * t) * 0.8f + noise.next() * 0.3f) * decay(t, 18);
        });
    }
    clips_["GunmanDeath"] = make(0.55f, false, [](float t) {
        return (saw(t, 210 - 160 * t) * 0.5f + sine(t, 105 - 80 * t) * 0.4f) * decay(t, 5) * 0.8f;
    });
    clips_["Scream"] = make(0.8f, false, [](float t) {
        const float hz = 950 - 450 * t + 25 * sine(t, 7);
        return (sine(t, hz) * 0.5f + sine(t, hz * 2) * 0.15f) * std::min(1.0f, t * 30) * decay(t, 2.5f) *
               0.7f;
    });
    clips_["Engine"] = engine(48, 0.6f);
    clips_["BikeEngine"] = engine(78, 1.5f);
    {
        Noise noise;
        float low = 0;
        clips_["Steps"] = make(0.46f, true, [&](float t) {
            low += (noise.next() - low) * 0.2f;
            return low * decay(t, 40) * 0.5f;
        });
    }
    clips_["WalkMusic"] = music({92,
                                 {0, nan, 3, nan, 5, nan, 7, 5, 0, nan, 3, nan, -2, nan, -5, nan},
                                 {{0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}, {-5, -1, 2}},
                                 false,
                                 0.6f});
    clips_["FireMusic"] = music({140,
                                 {-5, -5, 7, -5, -5, 5, -5, 3, -5, -5, 7, -5, 10, 7, 5, 3},
                                 {{-5, -2, 2}, {-5, -2, 2}, {-7, -4, 0}, {-9, -5, -2}},
                                 true,
                                 0.55f});
    clips_["MenuMusic"] = music({76,
                                 {0, 7, 12, 7, -4, 3, 8, 3, -9, -2, 3, -2, -5, 2, 7, 2},
                                 {{0, 3, 7}, {-4, 0, 3}, {-9, -5, -2}, {-5, -2, 2}},
                                 false,
                                 0.5f});
    clips_["LevelComplete"] = jingle({3, 7, 10, 15, 19}, 0.11f, 0.9f);
    clips_["LevelFailed"] = jingle({7, 5, 2, -2}, 0.22f, 1.0f);
    {
        // The counting coins: a bright tick, round and round until it stops.
        clips_["Coins"] = make(0.09f, true, [](float t) {
            return (sine(t, 2637) * 0.5f + sine(t, 3951) * 0.3f) * decay(t, 45) * 0.6f;
        });
    }
    clips_["Click"] = click(0.04f, 1500, 0.6f);
    clips_["Type"] = click(0.025f, 3200, 0.25f);
}

const Clip& Synth::clip(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    // A tone of its own, so that a sound the game plays is never silent.
    const float hz = 300.0f + static_cast<float>(hash(name) % 600);
    Clip c = make(0.25f, false, [=](float t) { return sine(t, hz) * decay(t, 10) * 0.4f; });
    return clips_.emplace(std::string(name), std::move(c)).first->second;
}

}  // namespace window

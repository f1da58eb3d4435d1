#pragma once
// The engine's one seeded random generator (xoshiro128**), the same on
// every compiler and library, so a seed replays a run exactly.

#include <cstdint>

namespace uw {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t next_u32();
    // An integer from [a, b): never b. An empty range gives a.
    int32_t range(int32_t a, int32_t b);
    // A float from [a, b]: either bound may come out.
    float range(float a, float b);
    // A float from [0, 1].
    float value();

private:
    uint32_t s_[4];
};

}  // namespace uw

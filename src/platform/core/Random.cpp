/*
 * Expands a 64-bit seed into four state words and steps them for each 32-bit draw, from which the
 * ranged integers and floats are made. Each draw advances the shared state, so a replay needs the
 * same calls in the same order.
 */
#include "platform/core/Random.h"

namespace uw {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::reseed(uint64_t seed) {
    uint64_t x = seed;
    const uint64_t a = splitmix(x), b = splitmix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would step to itself and yield zeros forever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::next_u32() {
    const uint32_t result = rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

int32_t Random::range(int32_t a, int32_t b) {
    if (b <= a) return a;
    // Widened first, since b - a can overflow 32 bits.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Rejection keeps every integer equally likely.
    const uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    // For a span of 10, 2^32 leaves remainder 6, so the top 6 draws are rejected and retried.
    uint64_t r;
    do r = next_u32();
    while (r >= limit);
    return static_cast<int32_t>(a + static_cast<int64_t>(r % span));
}

float Random::value() {
    // 24 bits over 2^24 - 1 steps: both 0 and 1 can come out.
    return static_cast<float>(next_u32() >> 8) / 16777215.0f;
}

float Random::range(float a, float b) {
    const float v = value();
    // Returned directly, as rounding in the sum below could miss b.
    if (v >= 1.0f) return b;
    return a + (b - a) * v;
}

}  // namespace uw

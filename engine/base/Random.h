#pragma once
// The engine's shared random generator. Seeded from VELVO_SEED / --seed (via
// Random::seed) so a run with fixed seed and fixed steps is reproducible.
#include <cstdint>

namespace ve {

class Random {
public:
    static void seed(uint64_t seed);
    // True once the generator was given a seed (VELVO_SEED at first use, or
    // seed()): the run is meant to be reproducible, so anything that would
    // otherwise take its randomness from the clock should draw from here.
    static bool isSeeded();
    // Uniform whole number in the closed range [lo, hi]; returns lo when hi < lo.
    static int intRange(int lo, int hi);
    // Uniform real in [lo, hi).
    static float realRange(float lo, float hi);
    // Uniform real in [0, 1).
    static float real01();
};

// Minimal-standard linear congruential generator (multiplier 16807, modulus
// 2^31 - 1); the game's list shuffles use it.
class MinStdRand {
public:
    explicit MinStdRand(uint32_t seed = 1) : state_(seed % 2147483647u ? seed % 2147483647u : 1u) {}
    uint32_t operator()() { state_ = static_cast<uint32_t>((uint64_t(state_) * 16807u) % 2147483647u); return state_; }
    static constexpr uint32_t min() { return 1; }
    static constexpr uint32_t max() { return 2147483646u; }
    using result_type = uint32_t;

private:
    uint32_t state_;
};

} // namespace ve

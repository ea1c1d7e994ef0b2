#include "engine/base/Random.h"

#include <cstdlib>
#include <random>

#include "engine/base/Log.h"

namespace ve {

namespace {

bool& seededFlag() {
    static bool seeded = false;
    return seeded;
}

std::mt19937_64& generator() {
    static std::mt19937_64 engine = [] {
        // A run is reproducible when VELVO_SEED is set; otherwise every launch
        // plays differently.
        if (const char* text = std::getenv("VELVO_SEED"); text && *text) {
            char* end = nullptr;
            const unsigned long long value = std::strtoull(text, &end, 10);
            if (end && *end == '\0') {
                seededFlag() = true;
                return std::mt19937_64(value);
            }
            log("VELVO_SEED=\"%s\" is not a whole number; seeding at random", text);
        }
        return std::mt19937_64(std::random_device{}());
    }();
    return engine;
}

} // namespace

void Random::seed(uint64_t seed) {
    generator().seed(seed);
    seededFlag() = true;
}

bool Random::isSeeded() {
    generator();  // reads VELVO_SEED on first use
    return seededFlag();
}

int Random::intRange(int lo, int hi) {
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi)(generator());
}

float Random::real01() {
    // 24 random bits give every float in [0, 1) on an even grid and never 1.
    return static_cast<float>(generator()() >> 40) * (1.0f / 16777216.0f);
}

float Random::realRange(float lo, float hi) {
    if (hi <= lo) return lo;
    const float value = lo + (hi - lo) * real01();
    // Rounding of lo + (hi - lo) * x can land on hi for wide ranges.
    return value < hi ? value : lo;
}

} // namespace ve

/*
 * Works out the roulette's flash order, the time of each flash and the seed for the shuffle,
 * without touching any screen.
 */
#include "scenes/shop/ShopRoulette.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "engine/base/Random.h"

namespace {
constexpr float kFirstStep = 0.1f, kStepGrowth = 0.005f, kLongestStep = 0.8f;
constexpr uint32_t kModulus = 2147483647u;
} // namespace

ShopRoulette::Plan ShopRoulette::plan(const std::vector<SHOP_ITEM>& locked, SHOP_ITEM drawn, uint32_t seed) {
    Plan plan;
    std::vector<int>& entries = plan.entries;
    for (int i = 0; i < int(locked.size()); ++i) entries.push_back(i);
    ve::MinStdRand generator(seed);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        std::uniform_int_distribution<std::size_t> pick(0, i);
        std::swap(entries[i], entries[pick(generator)]);
    }
    const auto found = std::find(locked.begin(), locked.end(), drawn);
    if (found != locked.end()) plan.winner = int(found - locked.begin());
    // The length is fixed before the list grows, so the shuffled order repeats as a block. Three
    // items shuffled to 2, 0, 1 are repeated up to 20 entries, and the winner makes 21; a single
    // item stays one entry.
    const std::size_t shuffled = entries.size();
    if (shuffled >= 2)
        for (std::size_t i = 0; entries.size() < std::size_t(kMinimumEntries); ++i) entries.push_back(entries[i % shuffled]);
    if (plan.winner >= 0 && entries.size() >= 2) entries.push_back(plan.winner);
    return plan;
}

// Entry 20 comes at (0.1 + 0.1) × 20 = 4 s. The factor reaches its cap of 0.8 at entry 140.
float ShopRoulette::delayOf(int k) { return std::min(kFirstStep + kStepGrowth * float(k), kLongestStep) * float(k); }

uint32_t ShopRoulette::seed() {
    if (ve::Random::isSeeded()) return uint32_t(ve::Random::intRange(1, int(kModulus - 1)));
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    return uint32_t(uint64_t(ticks) % kModulus);
}

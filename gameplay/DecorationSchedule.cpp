/*
 * Deals decoration kinds from a shuffled deck at randomly spaced flights. reset must come first in
 * a run, then next_for_flight once for each flight built. Two generators are at work: shuffler_
 * decides only the deck's order, while the engine's shared generator draws the intervals.
 */
#include "gameplay/DecorationSchedule.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr uint32_t kModulus = 2147483647u;

constexpr std::array<EvinromentElement, DecorationSchedule::kDeckSize> kDeckOrder = {
    EvinromentElement_wall_lamp, EvinromentElement_plant, EvinromentElement_car,
    EvinromentElement_street_lamp, EvinromentElement_fence, EvinromentElement_table_and_stool,
};

struct IntervalRule {
    int previous_lo, previous_hi;  // the last interval
    int next_lo, next_hi;          // the new countdown
};

constexpr IntervalRule kIntervalRules[] = {
    {1, 2, 5, 7},
    {3, 4, 1, 7},
    {5, 7, 1, 2},
};

int drawInterval(int placedSoFar, int previous) {
    if (placedSoFar == 0) return ve::Random::intRange(1, 5);
    for (const IntervalRule& rule : kIntervalRules)
        if (previous >= rule.previous_lo && previous <= rule.previous_hi)
            return ve::Random::intRange(rule.next_lo, rule.next_hi);
    // Intervals only ever come from the rules above; anything else is treated
    // like the shortest gap.
    return ve::Random::intRange(kIntervalRules[0].next_lo, kIntervalRules[0].next_hi);
}

} // namespace

void DecorationSchedule::reset(uint32_t seed) {
    shuffler_ = ve::MinStdRand(seed);
    deck_ = kDeckOrder;
    // Permutes the deck as it stands, so reset restores kDeckOrder first; otherwise the same seed
    // would give another order after an earlier run.
    shuffle();
    countdown_ = last_interval_ = ve::Random::intRange(1, 3);
    placed_ = 0;
}

void DecorationSchedule::shuffle() {
    std::shuffle(deck_.begin(), deck_.end(), shuffler_);
    deck_index_ = 0;
}

int DecorationSchedule::next_for_flight() {
    // A countdown of 3 yields kNone, kNone, then a decoration on the third call, which sees 1.
    const int before = countdown_--;
    if (before >= 2) return kNone;

    countdown_ = drawInterval(placed_, last_interval_);
    last_interval_ = countdown_;
    // The new shuffle waits until a seventh kind is asked for, and keeps deck_index_ within 0..5
    // for the read below.
    if (deck_index_ >= kDeckSize) shuffle();
    const EvinromentElement kind = deck_[deck_index_++];
    ++placed_;
    return kind;
}

uint32_t DecorationSchedule::shuffle_seed() {
    // Uses up one shared draw, so moving this call shifts the seeded draws after it.
    if (ve::Random::isSeeded()) return static_cast<uint32_t>(ve::Random::intRange(1, int(kModulus - 1)));
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    const uint32_t seed = static_cast<uint32_t>(static_cast<uint64_t>(nanoseconds) % kModulus);
    return seed == 0 ? 1u : seed;
}

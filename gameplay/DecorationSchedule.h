#pragma once
// When the tower gets a decoration and which one. A deck of the six kinds
// that stand on flights is dealt in turn, reshuffled each time it runs out; a
// countdown spaces the decorations out, a short gap tending to follow a long
// one and the other way round. One schedule per run.
#include <array>
#include <cstdint>

#include "engine/base/Random.h"
#include "gameplay/Stairs.h"

class DecorationSchedule {
public:
    static constexpr int kDeckSize = 6;
    // No decoration is due for this flight.
    static constexpr int kNone = -1;

    // Starts a run: the deck {1, 6, 4, 2, 3, 5} shuffled by a generator seeded
    // with `shuffle_seed` (0 counts as 1), the countdown and the last interval
    // one draw of 1..3 from the engine's shared generator, nothing placed.
    void reset(uint32_t shuffle_seed);

    // One more flight was built. Returns the kind to add to it, or kNone.
    // When a decoration is due the countdown is drawn anew: 1..5 for the
    // run's first, afterwards from the last interval p (1–2 → 5..7, 3–4 →
    // 1..7, 5–7 → 1..2).
    int next_for_flight();

    // The seed a run's shuffles use: drawn from the engine's shared generator
    // when it was seeded (so a seeded run is reproducible), otherwise the wall
    // clock in nanoseconds modulo 2^31 − 1 (0 replaced by 1).
    static uint32_t shuffle_seed();

    int countdown() const { return countdown_; }
    int last_interval() const { return last_interval_; }
    int placed() const { return placed_; }
    int deck_index() const { return deck_index_; }
    const std::array<EvinromentElement, kDeckSize>& deck() const { return deck_; }

private:
    void shuffle();

    std::array<EvinromentElement, kDeckSize> deck_{};
    ve::MinStdRand shuffler_;
    int deck_index_ = 0;
    int countdown_ = 0;
    int last_interval_ = 0;
    int placed_ = 0;
};

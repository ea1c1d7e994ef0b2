#pragma once
// The slowing roulette both shops run over a page's locked items before a
// bought item is handed over: the order of its flashes and when each comes.
// Pure figures; the screens play them (PagedShopLayer).
#include <cstdint>
#include <vector>

#include "core/GameIds.h"

class ShopRoulette {
public:
    // Entries shorter than this are lengthened from their own start.
    static constexpr int kMinimumEntries = 20;

    struct Plan {
        // Indices into the locked list, in flash order; the winner's is last
        // once more when there are two entries or more.
        std::vector<int> entries;
        // Index of the drawn item in the locked list; -1 when the draw is not
        // among them (nothing is bought then).
        int winner = -1;
    };

    // `locked`: the page's locked items in page order; `drawn`: the item the
    // draw handed out. The list is shuffled (minimal-standard generator from
    // `seed`, each position from the second on swapped with one drawn from
    // 0..itself), lengthened to at least kMinimumEntries when it holds 2..19,
    // and ends with the winner again.
    static Plan plan(const std::vector<SHOP_ITEM>& locked, SHOP_ITEM drawn, uint32_t seed);
    // Seconds from the purchase to entry k: min(0.1 + 0.005 k, 0.8) × k.
    static float delayOf(int k);
    // From the shared generator when the run is seeded, else from the clock.
    static uint32_t seed();
};

// The layout rules of the tower: how many steps each new flight has and how
// wide its landing is, by level, tower position and the run's difficulty, and
// the flights' colours.
#include <algorithm>

#include "core/Game.h"
#include "engine/base/Random.h"

namespace {

// Levels 0..6 open with a fixed sequence of flights: (count, width) by tower
// index K (rows) and level (columns).
constexpr int kFixedLevels = 7;
constexpr int kFixedIndices = 9;
constexpr StairsInfo kFixedFlights[kFixedIndices][kFixedLevels] = {
    {{2, 4}, {2, 4}, {2, 4}, {2, 4}, {2, 4}, {2, 4}, {2, 3}},
    {{2, 10}, {2, 8}, {4, 9}, {2, 7}, {3, 6}, {4, 4}, {3, 8}},
    {{3, 6}, {4, 6}, {2, 4}, {3, 6}, {3, 5}, {3, 9}, {4, 2}},
    {{2, 8}, {3, 5}, {2, 8}, {4, 3}, {4, 8}, {5, 2}, {2, 5}},
    {{3, 5}, {2, 7}, {4, 5}, {2, 7}, {3, 3}, {3, 8}, {4, 8}},
    {{2, 8}, {3, 8}, {3, 7}, {3, 5}, {3, 5}, {4, 3}, {3, 5}},
    {{3, 7}, {2, 5}, {2, 4}, {4, 4}, {4, 4}, {2, 6}, {4, 2}},
    {{3, 5}, {4, 5}, {3, 6}, {5, 6}, {2, 6}, {3, 5}, {3, 7}},
    {{3, 8}, {3, 7}, {5, 7}, {3, 7}, {4, 4}, {4, 4}, {4, 4}},
};

// After the fixed sequence of an early level: (count range, width range).
struct RandomFlights {
    int first_level, last_level;
    int count_lo, count_hi, width_lo, width_hi;
};
constexpr RandomFlights kEarlyRandomFlights[] = {
    {0, 1, 3, 6, 4, 6},
    {2, 3, 2, 5, 5, 7},
    {4, 6, 2, 5, 4, 6},
};

// From level 7 on a difficulty is rolled. Each share is base + slope × a, a
// the run's difficulty coefficient (negative after a run of lost games, so a
// losing player gets easier flights; positive after a run of won levels); the
// four always total 100.
struct Share {
    int base, slope;
};
struct DifficultyShares {
    int first_level;
    Share shares[4];  // very easy, easy, medium, hard
};
constexpr DifficultyShares kDifficultyShares[] = {
    {30, {{25, -5}, {25, -5}, {25, 5}, {25, 5}}},
    {20, {{30, -5}, {30, -5}, {20, 5}, {20, 5}}},
    {15, {{30, -5}, {30, -5}, {25, 5}, {15, 5}}},
    {10, {{35, -5}, {30, -5}, {20, 5}, {15, 5}}},
    {8, {{40, -5}, {30, 0}, {20, 5}, {10, 0}}},
    {7, {{40, -5}, {35, 0}, {20, 5}, {5, 0}}},
};

// Width ranges that narrow as the previous landing was wider: the first row
// whose `previous_at_most` covers the previous width applies.
struct WidthByPrevious {
    int previous_at_most;
    int lo, hi;
};
constexpr int kAnyWidth = 1 << 30;
constexpr WidthByPrevious kVeryEasyWidths[] = {{1, 10, 12}, {3, 8, 10}, {5, 6, 8}, {kAnyWidth, 4, 7}};
constexpr WidthByPrevious kEasyWidths[] = {{2, 6, 8}, {kAnyWidth, 4, 6}};
constexpr WidthByPrevious kHardWidths[] = {{3, 4, 6}, {5, 3, 5}, {7, 2, 4}, {kAnyWidth, 1, 3}};

// The last row of each table covers every width.
template <std::size_t N>
int widthAfter(const WidthByPrevious (&rows)[N], int previous) {
    std::size_t i = 0;
    while (i + 1 < N && previous > rows[i].previous_at_most) ++i;
    return ve::Random::intRange(rows[i].lo, rows[i].hi);
}

// Seven times in ten the shorter of two step ranges.
int countByRoll(int shortLo, int shortHi, int longLo, int longHi) {
    return ve::Random::intRange(1, 10) > 3 ? ve::Random::intRange(shortLo, shortHi)
                                           : ve::Random::intRange(longLo, longHi);
}

const std::vector<ve::Color3B> kStairsColors = {
    {42, 187, 223},  {184, 41, 215},  {41, 215, 156},  {205, 215, 41},  {41, 160, 215},
    {249, 234, 78},  {227, 185, 158}, {192, 191, 250}, {225, 254, 197}, {250, 250, 250},
    {245, 192, 191}, {180, 223, 247}, {235, 52, 96},   {145, 213, 38},  {150, 150, 150},
};

struct OutfitColor {
    int32_t outfit;
    ve::Color3B color;
};
constexpr OutfitColor kOutfitStairsColors[] = {
    {10036, {79, 70, 67}},   {10037, {240, 195, 49}}, {10038, {74, 118, 194}},
    {10039, {251, 142, 49}}, {10040, {229, 80, 200}}, {10041, {225, 210, 145}},
    {10042, {250, 56, 59}},  {10043, {91, 215, 84}},  {10044, {217, 75, 25}},
};

} // namespace

StairsInfo Game::getStairsInfo(int level, int index) {
    if (level < kFixedLevels && index < kFixedIndices) {
        if (index == 0) setLastStairCount(2);
        return kFixedFlights[std::max(index, 0)][std::max(level, 0)];
    }
    if (level < kFixedLevels) {
        for (const RandomFlights& rule : kEarlyRandomFlights)
            if (level <= rule.last_level)
                return {ve::Random::intRange(rule.count_lo, rule.count_hi),
                        ve::Random::intRange(rule.width_lo, rule.width_hi)};
    }

    StairsInfo info = get_stairs_by_difficulty(roll_stairs_difficulty(level));
    // The first flights of a run stay short whatever was rolled.
    if (index <= 3 && info.count > 4) info.count = ve::Random::intRange(2, 4);
    setLastStairWidth(info.width);
    setLastStairCount(info.count);
    if (index == 0) {
        info.count = 2;
        setLastStairCount(2);
    }
    return info;
}

STAIR_DIFFICULTY Game::roll_stairs_difficulty(int level) {
    const DifficultyShares* row = &kDifficultyShares[std::size(kDifficultyShares) - 1];
    for (const DifficultyShares& candidate : kDifficultyShares)
        if (level >= candidate.first_level) {
            row = &candidate;
            break;
        }
    const int a = getDifficultyCoeficent();
    const int roll = ve::Random::intRange(1, 100);
    int total = 0;
    for (int d = 0; d < 4; ++d) {
        total += row->shares[d].base + row->shares[d].slope * a;
        if (total >= roll) return STAIR_DIFFICULTY(d);
    }
    // Only a coefficient outside −3..3 can leave the shares short of 100.
    return STAIR_DIFFICULTY_HARD;
}

StairsInfo Game::get_stairs_by_difficulty(STAIR_DIFFICULTY difficulty) {
    const int previousWidth = getLastStairWidth();
    if (previousWidth == 0 && getLastStairCount() == 0) return {3, 4};
    switch (difficulty) {
    case STAIR_DIFFICULTY_VERY_EASY: {
        const int width = widthAfter(kVeryEasyWidths, previousWidth);
        return {ve::Random::intRange(2, 3), width};
    }
    case STAIR_DIFFICULTY_EASY: {
        const int width = widthAfter(kEasyWidths, previousWidth);
        return {ve::Random::intRange(2, 4), width};
    }
    case STAIR_DIFFICULTY_MEDIUM: {
        const int width = ve::Random::intRange(2, 5);
        return {countByRoll(3, 4, 5, 6), width};
    }
    case STAIR_DIFFICULTY_HARD: {
        const int width = widthAfter(kHardWidths, previousWidth);
        return {countByRoll(4, 5, 5, 8), width};
    }
    default:
        return {0, 0};
    }
}

const std::vector<ve::Color3B>& Game::stairs_colors() { return kStairsColors; }

ve::Color3B Game::get_stairs_color_by_index(int level, SHOP_ITEM outfit) {
    for (const OutfitColor& entry : kOutfitStairsColors)
        if (entry.outfit == outfit) return entry.color;
    const int count = static_cast<int>(kStairsColors.size());
    return kStairsColors[((level % count) + count) % count];
}

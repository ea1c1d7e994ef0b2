// The layout rules of the tower: steps and landing widths by level, tower
// position and difficulty, and the flights' colours.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "core/Game.h"
#include "engine/base/Random.h"
#include "gameplay_fixture.h"

namespace {

using gameplay_test::startRun;

class StairsRules : public velvo_test::GameServicesTest {
protected:
    // The seed makes each test's random draws repeat from run to run, so a statistical check gives
    // the same result every time. It comes before startRun so that the run begins from a known
    // point in the sequence.
    void SetUp() override {
        velvo_test::GameServicesTest::SetUp();
        ve::Random::seed(77);
        startRun(0);
    }
    static Game* game() { return Game::getInstance(); }
};

struct FixedCase {
    int level, index;
    StairsInfo expected;
};

// Entries chosen so that a swapped row and column, an off-by-one index or a
// wrong level column shows.
constexpr FixedCase kFixedCases[] = {
    {0, 0, {2, 4}}, {6, 0, {2, 3}},  {0, 1, {2, 10}}, {1, 0, {2, 4}}, {2, 1, {4, 9}}, {1, 2, {4, 6}},
    {3, 7, {5, 6}}, {5, 3, {5, 2}},  {6, 2, {4, 2}},  {4, 8, {4, 4}}, {0, 8, {3, 8}}, {2, 8, {5, 7}},
    {6, 8, {4, 4}}, {5, 1, {4, 4}},  {3, 3, {4, 3}},  {1, 4, {2, 7}},
};

// Levels and indices are not interchangeable in the cases: level 0, flight 1 is two steps of width
// 10, while level 1, flight 0 is two steps of width 4. Index 8 is the highest used here; the
// random test below starts at 9.
TEST_F(StairsRules, EarlyLevelsOpenWithTheirFixedFlights) {
    for (const FixedCase& c : kFixedCases) {
        const StairsInfo info = game()->getStairsInfo(c.level, c.index);
        EXPECT_EQ(info.count, c.expected.count) << "level " << c.level << " flight " << c.index;
        EXPECT_EQ(info.width, c.expected.width) << "level " << c.level << " flight " << c.index;
    }
}

TEST_F(StairsRules, FixedFlightsRecordOnlyTheFirstFlightsCount) {
    // The value 9 differs from what the flights give, so any write shows. Flight 5 must leave both
    // values alone, and flight 0 must replace the count with 2 but keep the width.
    game()->setLastStairWidth(9);
    game()->setLastStairCount(9);
    game()->getStairsInfo(3, 5);
    EXPECT_EQ(game()->getLastStairWidth(), 9);
    EXPECT_EQ(game()->getLastStairCount(), 9);
    game()->getStairsInfo(3, 0);
    EXPECT_EQ(game()->getLastStairWidth(), 9);
    EXPECT_EQ(game()->getLastStairCount(), 2);
}

struct Range {
    int lo, hi;
};

// Draws `draws` values and checks they stay in [lo, hi] and reach both ends.
template <class Draw>
void expectCoversExactly(Range range, int draws, Draw draw, const std::string& what) {
    // The set is ordered, so its first and last elements are the extremes drawn. Reading them
    // needs at least one draw. Values between the ends are not required to appear, and a failed
    // ASSERT leaves only this helper, so the calling test goes on.
    std::set<int> seen;
    for (int i = 0; i < draws; ++i) {
        const int value = draw();
        ASSERT_GE(value, range.lo) << what;
        ASSERT_LE(value, range.hi) << what;
        seen.insert(value);
    }
    EXPECT_EQ(*seen.begin(), range.lo) << what << ": lowest value never drawn";
    EXPECT_EQ(*seen.rbegin(), range.hi) << what << ": highest value never drawn";
}

TEST_F(StairsRules, EarlyLevelsDrawAtRandomAfterTheirFixedFlights) {
    struct Case {
        int level;
        Range count, width;
    };
    const Case cases[] = {
        {0, {3, 6}, {4, 6}}, {1, {3, 6}, {4, 6}}, {2, {2, 5}, {5, 7}},
        {3, {2, 5}, {5, 7}}, {4, {2, 5}, {4, 6}}, {6, {2, 5}, {4, 6}},
    };
    for (const Case& c : cases) {
        const std::string what = "level " + std::to_string(c.level);
        // Indices 9 and 11 both lie past the fixed flights, so count and width are each checked at
        // a different random position.
        expectCoversExactly(c.count, 400, [&] { return game()->getStairsInfo(c.level, 9).count; }, what + " count");
        expectCoversExactly(c.width, 400, [&] { return game()->getStairsInfo(c.level, 11).width; }, what + " width");
    }
}

TEST_F(StairsRules, DifficultyRollsFollowTheSharesOfLevelAndCoefficient) {
    struct Case {
        int level, coefficient;
        std::array<int, 4> percent;  // very easy, easy, medium, hard
    };
    // Each row adds up to 100. At level 7, raising the coefficient from 0 to 3 moves 15 points
    // from very easy (40 to 25) to medium (20 to 35) and leaves easy and hard unchanged.
    const Case cases[] = {
        {7, 0, {40, 35, 20, 5}},   {7, 3, {25, 35, 35, 5}},   {9, -3, {55, 30, 5, 10}},
        {12, -3, {50, 45, 5, 0}},  {14, 2, {25, 20, 30, 25}}, {16, 1, {25, 25, 30, 20}},
        {25, 0, {30, 30, 20, 20}}, {30, 3, {10, 10, 40, 40}}, {99, -3, {40, 40, 10, 10}},
    };
    constexpr int kDraws = 20000;
    for (const Case& c : cases) {
        game()->setDifficultyCoeficent(c.coefficient);
        std::array<int, 4> counts{};
        for (int i = 0; i < kDraws; ++i) {
            const STAIR_DIFFICULTY d = game()->roll_stairs_difficulty(c.level);
            ASSERT_GE(d, STAIR_DIFFICULTY_VERY_EASY);
            ASSERT_LE(d, STAIR_DIFFICULTY_HARD);
            // The difficulty is used directly as an index, which relies on the four values running
            // from 0 to 3 in the order of the percent columns. The two ASSERTs above stop the test
            // before a roll outside them is counted.
            ++counts[d];
        }
        for (int d = 0; d < 4; ++d) {
            const double share = 100.0 * counts[d] / kDraws;
            // Four standard deviations of the worst case (a share of one half).
            EXPECT_NEAR(share, c.percent[d], 1.5)
                << "level " << c.level << ", coefficient " << c.coefficient << ", difficulty " << d;
            // The tolerance of 1.5 points would let 300 of the 20000 rolls through, so a share of
            // 0 gets an exact check.
            if (c.percent[d] == 0) {
                EXPECT_EQ(counts[d], 0) << "a share of 0 was rolled";
            }
        }
    }
}

TEST_F(StairsRules, FirstUseInARunGivesThreeStepsOfWidthFour) {
    for (STAIR_DIFFICULTY d : {STAIR_DIFFICULTY_VERY_EASY, STAIR_DIFFICULTY_EASY, STAIR_DIFFICULTY_MEDIUM,
                               STAIR_DIFFICULTY_HARD}) {
        // A new run clears the remembered width and count, which the first-use rule depends on.
        startRun(10);
        const StairsInfo info = game()->get_stairs_by_difficulty(d);
        EXPECT_EQ(info.count, 3) << "difficulty " << d;
        EXPECT_EQ(info.width, 4) << "difficulty " << d;
    }
    // Either value set is enough for the rule to stop applying.
    startRun(10);
    game()->setLastStairCount(2);
    // Very easy suits this check because in the ranges tested below its width reaches down to 4
    // only after a landing of 6, so a width of 4 would point to the first-use rule.
    EXPECT_NE(game()->get_stairs_by_difficulty(STAIR_DIFFICULTY_VERY_EASY).width, 4);
}

TEST_F(StairsRules, LaterLevelsOpenWithTwoStepsOfWidthFour) {
    for (int level : {7, 12, 40}) {
        startRun(level);
        const StairsInfo info = game()->getStairsInfo(level, 0);
        EXPECT_EQ(info.count, 2) << "level " << level;
        EXPECT_EQ(info.width, 4) << "level " << level;
        // Unlike the early levels, whose first flight records only its count, later levels record
        // both values from flight 0 on.
        EXPECT_EQ(game()->getLastStairWidth(), 4);
        EXPECT_EQ(game()->getLastStairCount(), 2);
    }
}

TEST_F(StairsRules, LaterLevelsKeepTheirFirstFlightsShortAndRememberEachFlight) {
    startRun(30, 3);  // four flights in ten hard, whose counts run to 8
    // Flight 0 records a width and a count, so the first-use rule no longer applies to the draws
    // that follow.
    game()->getStairsInfo(30, 0);
    int longest = 0;
    for (int i = 0; i < 3000; ++i) {
        const int index = 1 + i % 3;
        const StairsInfo info = game()->getStairsInfo(30, index);
        ASSERT_LE(info.count, 4) << "flight " << index;
        ASSERT_GE(info.count, 2);
        // These checks must come before the call for a later flight below, which overwrites the
        // remembered values.
        EXPECT_EQ(game()->getLastStairWidth(), info.width);
        EXPECT_EQ(game()->getLastStairCount(), info.count);
        // Indices 4 to 11 are free of the limit of four steps. Eight comes up in about 0.4 * 0.3 *
        // 1/4 = 3% of draws (hard, long range, one value of four), or some 90 times in 3000.
        longest = std::max(longest, game()->getStairsInfo(30, 4 + i % 8).count);
    }
    EXPECT_EQ(longest, 8) << "later flights of a hard level reach eight steps";
}

TEST_F(StairsRules, DifficultyRangesNarrowAfterWideLandings) {
    struct Case {
        STAIR_DIFFICULTY difficulty;
        int previous_width;
        Range width, count;
    };
    // Neighbouring widths mark where a range changes: very easy goes from 10-12 after width 1 to
    // 8-10 after 2, and hard from 2-4 after width 7 to 1-3 after 8. The count range depends on the
    // difficulty alone.
    const Case cases[] = {
        {STAIR_DIFFICULTY_VERY_EASY, 1, {10, 12}, {2, 3}}, {STAIR_DIFFICULTY_VERY_EASY, 2, {8, 10}, {2, 3}},
        {STAIR_DIFFICULTY_VERY_EASY, 3, {8, 10}, {2, 3}},  {STAIR_DIFFICULTY_VERY_EASY, 5, {6, 8}, {2, 3}},
        {STAIR_DIFFICULTY_VERY_EASY, 6, {4, 7}, {2, 3}},   {STAIR_DIFFICULTY_EASY, 2, {6, 8}, {2, 4}},
        {STAIR_DIFFICULTY_EASY, 3, {4, 6}, {2, 4}},        {STAIR_DIFFICULTY_MEDIUM, 9, {2, 5}, {3, 6}},
        {STAIR_DIFFICULTY_HARD, 3, {4, 6}, {4, 8}},        {STAIR_DIFFICULTY_HARD, 4, {3, 5}, {4, 8}},
        {STAIR_DIFFICULTY_HARD, 7, {2, 4}, {4, 8}},        {STAIR_DIFFICULTY_HARD, 8, {1, 3}, {4, 8}},
    };
    for (const Case& c : cases) {
        const std::string what = "difficulty " + std::to_string(c.difficulty) + " after width " +
                                 std::to_string(c.previous_width);
        // Set once for all 1200 draws, because get_stairs_by_difficulty only reads the previous
        // width. If it stored its result, the range would shift after the first draw; recording is
        // left to getStairsInfo.
        game()->setLastStairWidth(c.previous_width);
        game()->setLastStairCount(3);
        expectCoversExactly(c.width, 600, [&] { return game()->get_stairs_by_difficulty(c.difficulty).width; },
                            what + " width");
        expectCoversExactly(c.count, 600, [&] { return game()->get_stairs_by_difficulty(c.difficulty).count; },
                            what + " count");
    }
    const StairsInfo none = game()->get_stairs_by_difficulty(STAIR_DIFFICULTY_NONE);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.width, 0);
}

TEST_F(StairsRules, HarderFlightsUsuallyTakeTheShorterStepRange) {
    // Both values are set so that the first-use rule does not turn every draw into three steps.
    game()->setLastStairWidth(4);
    game()->setLastStairCount(3);
    struct Case {
        STAIR_DIFFICULTY difficulty;
        Range usual;
    };
    for (const Case& c : {Case{STAIR_DIFFICULTY_MEDIUM, {3, 4}}, Case{STAIR_DIFFICULTY_HARD, {4, 5}}}) {
        int usual = 0;
        constexpr int kDraws = 10000;
        for (int i = 0; i < kDraws; ++i) {
            const int count = game()->get_stairs_by_difficulty(c.difficulty).count;
            usual += count >= c.usual.lo && count <= c.usual.hi;
        }
        // 7 in 10 from the short range, plus the long range's overlap for hard
        // (5 is in both: 0.7 + 0.3 × 1/4).
        const double expected = c.difficulty == STAIR_DIFFICULTY_HARD ? 0.775 : 0.7;
        // One standard deviation is about 0.0046 for 10000 draws at 0.7, so 0.02 allows a little
        // over four.
        EXPECT_NEAR(double(usual) / kDraws, expected, 0.02) << "difficulty " << c.difficulty;
    }
}

TEST_F(StairsRules, FlightColoursWrapEveryFifteenLevelsAndFollowSomeOutfits) {
    const std::vector<ve::Color3B>& colours = Game::stairs_colors();
    ASSERT_EQ(colours.size(), 15u);
    const SHOP_ITEM plain = SHOP_ITEM(10000);
    EXPECT_EQ(Game::get_stairs_color_by_index(0, plain), ve::Color3B(42, 187, 223));
    EXPECT_EQ(Game::get_stairs_color_by_index(14, plain), ve::Color3B(150, 150, 150));
    EXPECT_EQ(Game::get_stairs_color_by_index(15, plain), ve::Color3B(42, 187, 223));
    // The index wraps by remainder: 31 % 15 = 1 gives the second colour, just as 15 gives the
    // first again.
    EXPECT_EQ(Game::get_stairs_color_by_index(31, plain), ve::Color3B(184, 41, 215));

    struct OutfitCase {
        int outfit;
        ve::Color3B expected;
    };
    // Outfits 10035 and 10045 sit just outside the ones with their own colour and fall back to the
    // level's entry, so a lookup that is off by one shows.
    const OutfitCase cases[] = {
        {10036, {79, 70, 67}},  {10040, {229, 80, 200}}, {10044, {217, 75, 25}},
        {10035, colours[3]},    {10045, colours[3]},
    };
    for (const OutfitCase& c : cases)
        EXPECT_EQ(Game::get_stairs_color_by_index(3, SHOP_ITEM(c.outfit)), c.expected) << "outfit " << c.outfit;
}

} // namespace

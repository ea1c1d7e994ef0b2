// The shared random generator and the log.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace ve {
namespace {

TEST(CoreRandom, SameSeedSameSequence) {
    // Whole and real draws alternate, so the comparison also shows that both kinds depend on the
    // seed: 20 rounds give 40 values. Whole numbers up to 1000 fit a float exactly.
    auto draw = [] {
        std::vector<float> values;
        for (int i = 0; i < 20; ++i) {
            values.push_back(float(Random::intRange(-1000, 1000)));
            values.push_back(Random::realRange(2, 3));
        }
        return values;
    };
    Random::seed(42);
    const auto first = draw();
    Random::seed(42);
    EXPECT_EQ(draw(), first);
    Random::seed(43);
    EXPECT_NE(draw(), first);
}

TEST(CoreRandom, RangesAreClosedForWholeNumbersAndHalfOpenForReals) {
    Random::seed(7);
    std::set<int> seen;
    // With three possible values, 2000 draws leave practically no chance that one is missed, and
    // the fixed seed makes the result the same on every run.
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::intRange(1, 3);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        seen.insert(v);
        const float r = Random::realRange(-0.5f, 0.5f);
        ASSERT_GE(r, -0.5f);
        ASSERT_LT(r, 0.5f);
        const float u = Random::real01();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3})) << "both ends are reachable";
    EXPECT_EQ(Random::intRange(5, 5), 5);
    EXPECT_EQ(Random::intRange(9, 2), 9) << "an empty range answers its low end";
    // Reversed real bounds answer the first argument too, as with whole numbers.
    EXPECT_EQ(Random::realRange(4, 1), 4.0f);
}

TEST(CoreRandom, MinimalStandardGeneratorMatchesItsKnownSequence) {
    // The 10 000th value from seed 1 is the generator's published check value.
    MinStdRand g(1);
    uint32_t v = 0;
    for (int i = 0; i < 10000; ++i) v = g();
    EXPECT_EQ(v, 1043618065u);
    // A multiplicative generator started at 0 would stay at 0 for ever, which is why that seed
    // must be replaced.
    EXPECT_EQ(MinStdRand(0)(), MinStdRand(1)()) << "seed 0 is replaced by 1";
}

TEST(CoreLog, LinesReachTheSinkFormattedWhateverTheirLength) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    log("missing %s (%d)", "hero.png", 3);
    // Long enough to overrun a typical fixed formatting buffer, so a cut line would show in the
    // comparison.
    const std::string longText(3000, 'x');
    log("%s!", longText.c_str());
    // A null sink brings back the default output; the next line must not be added to `lines`,
    // which stays at two.
    setLogSink(nullptr);
    log("this one goes to stderr");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "missing hero.png (3)");
    EXPECT_EQ(lines[1], longText + "!");
}

} // namespace
} // namespace ve

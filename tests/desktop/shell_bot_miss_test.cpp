// --bot-miss: the autoplay bot misses on purpose with a chance drawn from the
// run's seed, so a seeded run reaches game overs and plays the same each time.
#include <regex>

#include "desktop/Shell.h"
#include "desktop/command_line.h"
#include "engine/platform_testing.h"

namespace {

using desktop_test::parse;

TEST(BotMissOption, TakesAChanceFromZeroToOne) {
    struct Case {
        const char* value;
        float chance;
    };
    // Both ends of the range are allowed, and a fraction may leave out its leading zero, as ".25"
    // does.
    for (const Case& c : {Case{"0", 0.0f}, Case{"0.5", 0.5f}, Case{"1", 1.0f}, Case{".25", 0.25f}}) {
        velvo::ShellOptions o;
        std::string error;
        ASSERT_TRUE(parse({"--headless", "--autoplay", "--bot-miss", c.value}, o, error)) << c.value << ": " << error;
        EXPECT_FLOAT_EQ(o.botMiss, c.chance) << c.value;
    }
    velvo::ShellOptions defaults;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--autoplay"}, defaults, error));
    // Without the option the chance is 0, so a plain autoplay run misses nothing on purpose.
    EXPECT_EQ(defaults.botMiss, 0.0f);
}

TEST(BotMissOption, RefusesWhatIsNoChanceOrHasNoBot) {
    // Only plain decimal numbers are taken. "1e-1" would be 0.1 and within range, yet it is
    // refused for its form, as are "nan" and empty text. The last row has a good chance but no bot
    // to apply it to.
    desktop_test::expectRefused({
        {{"--autoplay", "--bot-miss", "1.5"}, "a chance from 0 to 1, not \"1.5\""},
        {{"--autoplay", "--bot-miss", "-0.1"}, "a chance from 0 to 1"},
        {{"--autoplay", "--bot-miss", "half"}, "a chance from 0 to 1"},
        {{"--autoplay", "--bot-miss", "nan"}, "a chance from 0 to 1"},
        {{"--autoplay", "--bot-miss", "1e-1"}, "a chance from 0 to 1"},
        {{"--autoplay", "--bot-miss", ""}, "a chance from 0 to 1"},
        {{"--autoplay", "--bot-miss"}, "--bot-miss needs a chance"},
        {{"--headless", "--bot-miss", "0.5"}, "--bot-miss works with --autoplay"},
    });
}

TEST(BotMissOption, ASeededRunMissesIntoGameOversAndRepeatsItself) {
    // A best score is stored in the data folder and appears in the summary. Sharing one folder
    // would let the first run's score show up in the second and break the comparison of their
    // outputs.
    velvo_test::TempFolder first, second;
    const std::string args = "--headless --autoplay --bot-miss 0.5 --seed 11 --frames 3600";
    const auto a = desktop_test::runVelvo(args, "VELVO_DATA_DIR='" + first.path() + "'", first.path() + "log");
    const auto b = desktop_test::runVelvo(args, "VELVO_DATA_DIR='" + second.path() + "'", second.path() + "log");
    ASSERT_EQ(a.status, 0) << a.log;
    ASSERT_EQ(b.status, 0) << b.log;
    // The matches point into a.output instead of copying it, so that string must stay unchanged
    // until the last use of m below. Group 1 is the kills, 2 the best score and 3 the game overs.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(a.output, m, std::regex("kills (\\d+),.* best (\\d+),.* game overs (\\d+),")))
        << a.output;
    EXPECT_GE(std::stoi(m[3]), 1) << "a bot missing every other turn dies within a minute: " << a.output;
    EXPECT_GE(std::stoi(m[1]), 1) << a.output;
    // The whole output is compared, not just the figures, since both runs were started with the
    // same arguments.
    EXPECT_EQ(a.output, b.output) << "the same seed plays the same misses";

    // The summary's best is the best score the game stored.
    const auto stored = desktop_test::runVelvo("--headless --autoplay --seed 11 --frames 1",
                                               "VELVO_DATA_DIR='" + first.path() + "'", first.path() + "log2");
    std::smatch again;
    // This launch lasts a single frame in the first run's folder, so the best score it prints has
    // to come from what that run stored.
    ASSERT_TRUE(std::regex_search(stored.output, again, std::regex("best (\\d+),"))) << stored.output;
    EXPECT_EQ(again[1], m[2]) << "a new launch in the same folder reads the same best score";
}

} // namespace

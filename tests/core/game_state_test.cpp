// The game state: kills per level, coins and the coin missions, the lose/win
// streak and its difficulty, the promotion rotation, the stored boss and gun
// values, the share text.
#include <cstdint>
#include <string>

#include "app/app_testing.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "engine/base/Random.h"
#include "progression/Missions.h"

namespace {

// Coins reach the coin missions through the observer the missions install
// when the service starts, as start-up starts it.
class GameState : public app_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Called only for its side effect. Without the observer, addCoins() would still change the
        // balance but the counters of missions 8 to 10 would stand still.
        Missions::getInstance();
    }
};

SPUserDefault* store() { return SPUserDefault::getInstance(); }
// A key never written reads as 0, so this cannot tell a missing counter from one stored as zero.
int stored(const std::string& key) { return store()->getIntegerForKey(key, 0); }

TEST_F(GameState, EarlyLevelsNeedAFixedNumberOfKills) {
    const int expected[] = {4, 4, 4, 5, 5, 5, 6};
    for (int level = 0; level < int(std::size(expected)); ++level) {
        store()->setIntegerForKey("level_reached", level);
        // Later levels draw at random, so repeating the call shows that these early ones do not
        // vary.
        for (int draw = 0; draw < 20; ++draw) {
            // Cleared before each draw, so the value compared below must have been written by this
            // call and not left from the last one.
            store()->setIntegerForKey("current_level_requarement", 0);
            Game::generateLevelRequarement();
            ASSERT_EQ(stored("current_level_requarement"), expected[level]) << "level " << level;
        }
    }
}

TEST_F(GameState, LaterLevelsDrawWithinTheirBoundsAndReachBothEnds) {
    struct Case {
        int level, low, high;
    } cases[] = {
        {7, 7, 9},     // a = 8
        {20, 9, 12},   // a = 21
        {23, 9, 13},   // a = 24: the high bound reaches its cap
        {30, 9, 13},
        {40, 9, 13},
        {500, 9, 13},
    };
    for (const Case& c : cases) {
        // A fixed seed for each level, 7 x 7919 + 3 = 55436 for level 7, repeats the same 400
        // draws on every run, so a failure can be reproduced.
        ve::Random::seed(uint64_t(c.level) * 7919u + 3u);
        store()->setIntegerForKey("level_reached", c.level);
        bool sawLow = false, sawHigh = false;
        for (int draw = 0; draw < 400; ++draw) {
            Game::generateLevelRequarement();
            int kills = stored("current_level_requarement");
            ASSERT_GE(kills, c.low) << "level " << c.level;
            ASSERT_LE(kills, c.high) << "level " << c.level;
            sawLow |= kills == c.low;
            sawHigh |= kills == c.high;
        }
        // Names the bound that was missed: the high one if the low one was drawn, otherwise the
        // low one.
        EXPECT_TRUE(sawLow && sawHigh) << "level " << c.level << " never drew " << (sawLow ? c.high : c.low);
    }
}

TEST_F(GameState, CoinsNeverGoNegativeAndOnlyGainsCountForTheCoinMissions) {
    struct Case {
        const char* what;
        int before, amount, after;
        int missionGain;
    } cases[] = {
        {"spending more than owned", 30, -50, 0, 0},
        {"adding nothing", 30, 0, 30, 0},
        {"spending", 100, -30, 70, 0},
        {"earning", 10, 25, 35, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store()->setIntegerForKey("coins", c.before);
        int missions[3];
        // The counters are not reset between cases, so they are noted before the call and compared
        // as differences.
        for (int i = 0; i < 3; ++i) missions[i] = stored("xmission_" + std::to_string(8 + i));
        Game::addCoins(c.amount);
        // Spending more than is owned stops at zero: 30 - 50 gives 0, not -20.
        EXPECT_EQ(Game::getCoins(), c.after);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(stored("xmission_" + std::to_string(8 + i)), missions[i] + c.missionGain) << "mission " << 8 + i;
        // No other mission counter moves.
        EXPECT_EQ(stored("xmission_7"), 0);
        // Missions 7 and 11 are the direct neighbours of the coin missions, where an index off by
        // one would show.
        EXPECT_EQ(stored("xmission_11"), 0);
    }
}

TEST_F(GameState, CollectingAThousandCoinsCompletesTheFirstCoinMission) {
    for (int i = 0; i < 4; ++i) Game::addCoins(250);
    // Spending lowers the balance to 1000 - 900 = 100 but leaves the mission counter at 1000,
    // since that adds up gains only.
    Game::addCoins(-900);
    EXPECT_EQ(Game::getCoins(), 100);
    EXPECT_EQ(stored("xmission_8"), 1000);
    EXPECT_TRUE(store()->getBoolForKey("didseemissunlock_notify_8", false));
    // Mission 9 counts the same coins, yet 1000 of them must not announce it.
    EXPECT_FALSE(store()->getBoolForKey("didseemissunlock_notify_9", false));
}

TEST_F(GameState, DifficultyFollowsTheLoseWinStreak) {
    struct Case {
        int streak, difficulty;
    } cases[] = {
        {-9, 3}, {-7, 3}, {-6, 2}, {-4, 2}, {-3, 1}, {-1, 1}, {0, 0}, {2, 0},
        {3, -1}, {5, -1}, {6, -2}, {8, -2}, {9, -3}, {40, -3},
    };
    // The cases cover the ends of each band of three. The sides are not symmetrical: a streak of
    // -1 already raises the difficulty to 1, while it takes +3 to lower it to -1.
    for (const Case& c : cases) EXPECT_EQ(Game::difficultyForStreak(c.streak), c.difficulty) << "streak " << c.streak;
}

TEST_F(GameState, TheStreakFallsByThreePerLevelToMinusNineAndResetsAfterLosses) {
    // Pairs of streak and difficulty after each completed level, starting from 0. The repeated
    // last pair shows the floor: a fourth level leaves -9 as it is.
    const int afterLevels[][2] = {{-3, 1}, {-6, 2}, {-9, 3}, {-9, 3}};
    for (const auto& expected : afterLevels) {
        Game::recordLevelCompletedInStreak();
        EXPECT_EQ(Game::get_loose_count(), expected[0]);
        EXPECT_EQ(Game::difficultyForStreak(Game::get_loose_count()), expected[1]);
    }

    Game::set_loose_count(0);
    // Each game over adds one, so three are needed to reach the first easier step.
    for (int i = 0; i < 3; ++i) Game::recordGameOverInStreak();
    EXPECT_EQ(Game::get_loose_count(), 3);
    EXPECT_EQ(Game::difficultyForStreak(3), -1);
    Game::recordLevelCompletedInStreak();
    EXPECT_EQ(Game::get_loose_count(), 0);
}

TEST_F(GameState, ThePromotionRotationCyclesThroughItsThreeGames) {
    EXPECT_EQ(Game::get_next_promotion(), 0);  // not written yet
    EXPECT_EQ(Game::get_next_promotion(), 0);
    store()->setIntegerForKey("promo_seq_index", 0);
    // Writes the rotation that the calls below read. Before this, get_next_promotion() answers 0.
    Game::setPromotionsSequence();
    const int expected[] = {9, 10, 11, 9, 10, 11, 9};
    // Each call also moves the rotation on, so it must be called exactly once per promotion shown.
    for (int promo : expected) EXPECT_EQ(Game::get_next_promotion(), promo);
    // The stored index wraps with the rotation: seven calls over three entries leave 7 mod 3 = 1.
    EXPECT_EQ(stored("promo_seq_index"), 1);
}

TEST_F(GameState, StoredValuesUseTheirKeysAndTypes) {
    Game::addKilledEnemiesWithGun(17, 2);
    // Adds to the count under gun 17's own key, 2 + 3 = 5, while gun 4 keeps a separate one.
    Game::addKilledEnemiesWithGun(17, 3);
    Game::addKilledEnemiesWithGun(4, 1);
    EXPECT_EQ(stored("killedEnemiesWithGun_17"), 5);
    EXPECT_EQ(stored("killedEnemiesWithGun_4"), 1);

    Game::setBossPreviousHP(37);
    EXPECT_FLOAT_EQ(Game::getBossPreviousHP(), 37.0f);
    EXPECT_FLOAT_EQ(store()->getFloatForKey("previousBossHp", 0), 37.0f);
    Game::setPreviousBoss(20031);
    // The boss id is stored as a float. Floats hold whole numbers exactly up to 16777216, so 20031
    // comes back unchanged.
    EXPECT_FLOAT_EQ(store()->getFloatForKey("previousBoss", 0), 20031.0f);
    Game::setBeterGunIncreaser(7);
    EXPECT_EQ(stored("beterGunIncreaser"), 7);

    Game::setScore(480, 0);
    EXPECT_EQ(stored("score_0"), 480);
    EXPECT_EQ(Game::getScore(0), 480);
    // The second argument of setScore() selects the key, so a score saved under 0 leaves 1 at its
    // default.
    EXPECT_EQ(Game::getScore(1), 0);
    store()->setIntegerForKey("Ses", 6);
    store()->setIntegerForKey("level_reached", 12);
    EXPECT_EQ(Game::getSession(), 6);
    EXPECT_EQ(Game::getLevelIndex(), 12);
    EXPECT_FALSE(Game::is_gplay_connected());
    store()->setBoolForKey("gplayconnected", true);
    EXPECT_TRUE(Game::is_gplay_connected());
}

TEST_F(GameState, TheShareTextCarriesTheBestScore) {
    Game::setScore(1234, 0);
    EXPECT_EQ(Game::getShareText(),
              "I've just scored 1234 in #Velvo game! https://velvo.example/store Can you beat me?");
}

} // namespace

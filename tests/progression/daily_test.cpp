// The daily reward cycle: what each commit offers and stores, day five's gun,
// and the period between rewards.
#include <gtest/gtest.h>

#include <vector>

#include "core/SPUserDefault.h"
#include "engine/base/Ref.h"
#include "progression/DailyRewards.h"
#include "progression/SPWorldTime.h"
#include "shop_fresh_folder.h"
#include "widgets/SPTimers.h"

namespace {

// Device clock and world time are fixed at values far apart, so a timer start of 800,000,000 can
// only have come from world time. The base set-up runs first, so that the services configured here
// are the fresh ones.
class DailyRewardsTest : public FreshFolder {
protected:
    void SetUp() override {
        FreshFolder::SetUp();
        SPTimers::setDeviceClock([] { return 1'700'000'000L; });
        SPTimers::getInstance()->set_timer_sync_world(DailyRewards::kTimerKey);
        SPWorldTime::getInstance()->setTime(800'000'000);
    }
    // The default of -99 is neither a valid index nor a valid count, so a key that was not written
    // fails the comparison instead of passing as 0.
    static int stored(const char* key) { return SPUserDefault::getInstance()->getIntegerForKey(key, -99); }
};

// The cooldown is 240 seconds before any commit and 82800 seconds, which is 23 hours, once the
// first commit has raised the collected count to 1.
TEST_F(DailyRewardsTest, CooldownIsShortUntilTheFirstCollection) {
    EXPECT_EQ(DailyRewards::daily_get_cooldown(), 240);
    DailyRewards::generate_next_daily_reward_unlock_items();
    EXPECT_EQ(DailyRewards::daily_get_cooldown(), 82800);
    EXPECT_EQ(DailyRewards::getDailyRewardsCollected(), 1);
}

TEST_F(DailyRewardsTest, EachCommitMovesOneDayOnAndWrapsAfterDayFive) {
    const int coins[] = {25, 50, 75, 100, 200};
    for (int commit = 0; commit < 7; ++commit) {
        // Commits 0 to 4 grant days one to five, and commit 5 gives 5 % 5 = 0, day one again. The
        // returned flags describe the reward being granted, while the stored index already points
        // at the one after it.
        const int day = commit % 5;  // index of the reward this commit grants
        const auto items = DailyRewards::generate_next_daily_reward_unlock_items();
        ASSERT_EQ(items.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            const DailyRewardItem& item = *items[i];
            EXPECT_EQ(item.getDay(), i + 1);
            EXPECT_EQ(item.getCoins(), coins[i]) << "day " << i + 1;
            EXPECT_EQ(item.getCollected(), i < day) << "commit " << commit << ", day " << i + 1;
            EXPECT_EQ(item.getWillCollect(), i == day) << "commit " << commit << ", day " << i + 1;
            EXPECT_EQ(item.getType(), i == 4 ? DAILY_REWARD_GUN : DAILY_REWARD_COINS) << "day " << i + 1;
        }
        EXPECT_EQ(stored("dailyRewardsIndex"), day == 4 ? 0 : day + 1) << "commit " << commit;
        EXPECT_EQ(stored("dailyRewardsCollected"), commit + 1);
    }
}

TEST_F(DailyRewardsTest, CommitRestartsTheTimerOnWorldTime) {
    SPTimers& timers = *SPTimers::getInstance();
    DailyRewards::generate_next_daily_reward_unlock_items();
    EXPECT_EQ(timers.getTimeStart(DailyRewards::kTimerKey), 800'000'000);
    SPWorldTime::getInstance()->setTime(800'000'100);
    EXPECT_EQ(timers.getTimeLeft(DailyRewards::kTimerKey, DailyRewards::daily_get_cooldown()), 82700);
    // A commit made before the period has run out is still accepted: the timer restarts at the new
    // world time, so the full 82800 is back.
    DailyRewards::generate_next_daily_reward_unlock_items();
    EXPECT_EQ(timers.getTimeLeft(DailyRewards::kTimerKey, DailyRewards::daily_get_cooldown()), 82800);
}

// Guns are offered in the order 3, 15, 51, 48, 50, 54, 49, 52, and the first one missing wins:
// owning 15 and 51 still gives 3. With all eight owned, day five turns into a coin reward with gun
// 0.
TEST_F(DailyRewardsTest, DayFiveOffersTheFirstGunNotOwned) {
    struct Case {
        std::vector<int> owned;
        DailyRewardType type;
        int gun;
    };
    const Case cases[] = {
        {{}, DAILY_REWARD_GUN, 3},
        {{3}, DAILY_REWARD_GUN, 15},
        {{3, 15, 51}, DAILY_REWARD_GUN, 48},
        {{15, 51}, DAILY_REWARD_GUN, 3},  // order, not count, decides
        {{3, 15, 51, 48, 50, 54, 49}, DAILY_REWARD_GUN, 52},
        {{3, 15, 51, 48, 50, 54, 49, 52}, DAILY_REWARD_COINS, 0},
    };
    for (const Case& c : cases) {
        for (int gun : c.owned) shop()->set_item_purchase(SHOP_ITEM(gun));
        const auto items = DailyRewards::generate_next_daily_reward_unlock_items();
        const DailyRewardItem& five = *items[4];
        EXPECT_EQ(five.getType(), c.type) << c.owned.size() << " owned";
        EXPECT_EQ(five.getGunType(), SHOP_ITEM(c.gun)) << c.owned.size() << " owned";
        // The item carries 200 coins in both cases, so the type and not the amount tells a gun day
        // from a coin day.
        EXPECT_EQ(five.getCoins(), 200);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(items[i]->getGunType(), SHOP_ITEM(0));
        TearDown();  // the next case starts from an empty folder again
        SetUp();
    }
}

TEST_F(DailyRewardsTest, UnreadableIndexStartsTheCycleAgain) {
    for (int bad : {5, 9, -1}) {
        // The bad index has to be written again on every pass, because the commit of the pass
        // before stored 1.
        SPUserDefault::getInstance()->setIntegerForKey("dailyRewardsIndex", bad);
        const auto items = DailyRewards::generate_next_daily_reward_unlock_items();
        EXPECT_TRUE(items[0]->getWillCollect()) << "index " << bad;
        EXPECT_FALSE(items[0]->getCollected()) << "index " << bad;
        EXPECT_EQ(stored("dailyRewardsIndex"), 1) << "index " << bad;
    }
}

} // namespace

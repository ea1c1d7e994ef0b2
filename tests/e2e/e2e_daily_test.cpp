// The daily reward in whole runs, the bot playing on the fixed clock against
// a time server on 127.0.0.1 and a test device clock: when the reward opens
// by world time, what it pays, the device clock that cannot bring it forward,
// and a game without a reachable time server that plays on and pays once
// when the server comes back.
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "e2e/e2e_fixture.h"
#include "progression/DailyRewards.h"
#include "scenes/rewards/DailyRewardCell.h"
#include "support/LocalHttpServer.h"
#include "scenes/rewards/DailyRewardLayer.h"
#include "widgets/SPTimers.h"

namespace e2e {
namespace {

using velvo_test::LocalHttpServer;

constexpr int kFirstPeriod = 240, kPeriod = 82800;

class DailyRun : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        serveDate(kServerStart);
    }
    void servicesRenewed() override { SPTimers::setDeviceClock([this] { return deviceNow; }); }
    void TearDown() override {
        RunTest::TearDown();
        SPTimers::setDeviceClock(nullptr);
    }

    // The server's "Date" from now on: `seconds` written as the local
    // calendar time the game reads it as.
    void serveDate(long seconds) {
        const std::time_t t = seconds;
        std::tm fields{};
        localtime_r(&t, &fields);
        char text[64];
        std::strftime(text, sizeof text, "Date: %a, %d %b %Y %H:%M:%S GMT\r\n", &fields);
        server.setReply("/date", text);
    }
    void useServer() { SPWorldTimeRequest::setEndpoints({server.url("/date"), server.url("/date")}); }
    static SPWorldTime& world() { return *SPWorldTime::getInstance(); }

    // Frames until a reply with a date has arrived since the latest sync; the
    // reply comes from another thread, so this waits for it, bounded.
    bool untilSynced() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (world().getDidSyncAfterBackground() && world().time_available()) return true;
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    // Away from the game for `seconds` of the device's clock; coming back syncs.
    void leaveFor(long seconds) {
        ASSERT_EQ(SPTimers::deviceTime(), deviceNow) << "the launch reads the test's device clock";
        app().applicationDidEnterBackground();
        deviceNow += seconds;
        app().applicationWillEnterForeground();
    }

    struct Opening {
        int worldTime = 0;       // when it opened
        int coinsBefore = 0;
        int coinsAtGrant = -1;   // once today's row shows collected
    };
    // Plays on (the bot taps OK on the reward) for `seconds` of game time and
    // answers every opening of the reward. Coins are read at the hand-over: a
    // black list completed meanwhile may open its machine on the same menu,
    // whose prizes come later.
    std::vector<Opening> playFor(float seconds) {
        std::vector<Opening> openings;
        DailyRewardLayer* shown = nullptr;
        for (int i = 0; i < int(seconds * kFramesPerSecond); ++i) {
            DailyRewardLayer* now = run() ? run()->dailyRewardLayer() : nullptr;
            if (now && now != shown) openings.push_back({static_cast<int>(world().get_time()), Game::getCoins(), -1});
            if (now && openings.back().coinsAtGrant < 0) {
                const DailyRewardCell* today = now->getCell(now->getFocus());
                if (today && today->getCompleted()) openings.back().coinsAtGrant = Game::getCoins();
            }
            shown = now;
            frame();
        }
        return openings;
    }

    static constexpr long kServerStart = 1'700'000'000;
    LocalHttpServer server;
    long deviceNow = 1'700'000'000;
};

TEST_F(DailyRun, TheRewardOpensByWorldTimeAndPaysOnce) {
    startApp(kSeed, [this] { useServer(); });
    ASSERT_TRUE(untilSynced()) << "no reply from the local time server";
    const int started = SPTimers::getInstance()->getTimeStart(DailyRewards::kTimerKey);
    EXPECT_EQ(started, kServerStart) << "the first reply starts the timer";

    std::vector<Opening> first = playFor(kFirstPeriod + 200);
    ASSERT_EQ(first.size(), 1u) << "once in the first period";
    EXPECT_GE(first[0].worldTime - started, kFirstPeriod);
    EXPECT_EQ(first[0].coinsAtGrant, first[0].coinsBefore + 25) << "day one's coins";
    EXPECT_EQ(DailyRewards::getDailyRewardsCollected(), 1);
    const int collectedAt = SPTimers::getInstance()->getTimeStart(DailyRewards::kTimerKey);

    // A day later by the server, 300 s short of the period: not yet.
    serveDate(collectedAt + kPeriod - 300);
    leaveFor(3600);
    ASSERT_TRUE(untilSynced());
    EXPECT_TRUE(playFor(200).empty()) << "before 82,800 s of world time";
    std::vector<Opening> second = playFor(400);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_GE(second[0].worldTime - collectedAt, kPeriod);
    EXPECT_EQ(second[0].coinsAtGrant, second[0].coinsBefore + 50) << "day two's coins";
    EXPECT_EQ(storedInt("dailyRewardsIndex"), 2);
}

TEST_F(DailyRun, DayFiveHandsOverItsGun) {
    startApp(kSeed, [this] {
        useServer();
        SPUserDefault::getInstance()->setIntegerForKey("dailyRewardsIndex", 4);
        SPUserDefault::getInstance()->setIntegerForKey("dailyRewardsCollected", 4);
        SPUserDefault::getInstance()->setIntegerForKey(DailyRewards::kTimerKey, int(kServerStart - kPeriod));
    });
    ASSERT_TRUE(untilSynced());
    // The first scene was made before the reply; the next one opens the reward.
    ASSERT_TRUE(until([&] { return run() && run()->dailyRewardLayer(); }, kLevelFrames));
    bot.settings().start_runs = false;
    ASSERT_TRUE(until([&] { return run()->dailyRewardLayer() == nullptr; }, 10 * kFramesPerSecond));
    ShopManager* shop = ShopManager::getInstance();
    EXPECT_TRUE(shop->is_item_purchased(SHOP_ITEM(3)));
    EXPECT_EQ(shop->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS), SHOP_ITEM(3));
    EXPECT_TRUE(shop->is_item_not_new(SHOP_ITEM(3)));
    EXPECT_EQ(storedInt("dailyRewardsIndex"), 0);
    EXPECT_EQ(DailyRewards::getDailyRewardsCollected(), 5);
}

TEST_F(DailyRun, MovingTheDeviceClockNeverBringsTheRewardForward) {
    startApp(kSeed, [this] { useServer(); });
    ASSERT_TRUE(untilSynced());
    ASSERT_EQ(playFor(kFirstPeriod + 200).size(), 1u);
    const int collectedAt = SPTimers::getInstance()->getTimeStart(DailyRewards::kTimerKey);

    // Two days on the device's clock while playing, then away and back with
    // the clock a week on: the server still tells the world's time.
    deviceNow += 2 * 86400;
    EXPECT_TRUE(playFor(120).empty());
    serveDate(world().get_time());
    leaveFor(7 * 86400);
    ASSERT_TRUE(untilSynced());
    EXPECT_LT(world().get_time() - collectedAt, kPeriod);
    EXPECT_TRUE(playFor(300).empty()) << "the device clock does not count";
    EXPECT_EQ(DailyRewards::getDailyRewardsCollected(), 1);
}

TEST_F(DailyRun, WithoutATimeServerTheGamePlaysOnAndPaysOnceWhenItComesBack) {
    launch();  // the time server refuses
    EXPECT_TRUE(playFor(kFirstPeriod + 60).empty()) << "no world time, no reward";
    EXPECT_FALSE(world().time_available());
    EXPECT_GT(run()->tally().kills, 0) << "the game plays on";

    useServer();  // the next retry reaches it
    ASSERT_TRUE(untilSynced());
    std::vector<Opening> openings = playFor(kFirstPeriod + 240);
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].coinsAtGrant, openings[0].coinsBefore + 25);
    EXPECT_EQ(DailyRewards::getDailyRewardsCollected(), 1);
    EXPECT_FALSE(DailyRewards::get_ungranted());
}

} // namespace
} // namespace e2e

// The daily reward screen as a player meets it: the five days and their
// states, today's reward collected about a second after the screen opens, day
// five's gun or its coins, the colours of a day still to come, a reward that
// was committed but never handed over, and bad stored values; and the main
// scene that opens it when the world-synced timer has run out.
#include <climits>
#include <string>
#include <vector>

#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "engine/render/Label.h"
#include "progression/DailyRewards.h"
#include "progression/SPWorldTime.h"
#include "scenes/CoinsAmmountSprite.h"
#include "scenes/GameScene.h"
#include "scenes/rewards/DailyRewardCell.h"
#include "scenes/rewards/DailyRewardLayer.h"
#include "main_scene_fixture.h"
#include "screens_fixture.h"
#include "widgets/SPCollectionView.h"
#include "widgets/SPTimers.h"

namespace {

using screens_test::ScreenTest;

// The tests' pretend present, in world seconds. Timer starts are written relative to it, so
// `kWorldNow - 240` reads as a timer started four minutes ago, and a timer restarted during a test
// can be compared with it exactly.
constexpr int kWorldNow = 900'000'000;

// Network time known and the daily reward's timer world-synced, as after a sync.
void useWorldTime() {
    SPTimers::getInstance()->clear_world_timers();
    // Marked after the clearing above, which would otherwise take this key's mark away again.
    SPTimers::getInstance()->set_timer_sync_world(DailyRewards::kTimerKey);
    SPWorldTime::getInstance()->resetForTests();
    // Set after the reset for the same reason: the other way round the clock would end up without
    // a time.
    SPWorldTime::getInstance()->setTime(kWorldNow);
}
// Both singletons outlive a test, so the time and the timer mark are taken back here; otherwise a
// later test would start with network time already known.
void forgetWorldTime() {
    SPWorldTime::getInstance()->resetForTests();
    SPTimers::getInstance()->clear_world_timers();
}

// Runs the reward screen alone, with no main scene behind it. The layer's two callbacks only write
// down what was handed over, so these tests see the hand-over itself and not its effect on the
// purse or the shop.
class DailyTest : public ScreenTest {
protected:
    void SetUp() override {
        // The base comes first because it empties the store and builds the running scene; world
        // time is laid on top of that clean state.
        ScreenTest::SetUp();
        useWorldTime();
    }
    void TearDown() override {
        forgetWorldTime();
        ScreenTest::TearDown();
    }
    // Writes the raw key and not through DailyRewards, which lets a test store values outside the
    // cycle. The index counts from zero: 4 means day five is next.
    static void storeIndex(int index) { SPUserDefault::getInstance()->setIntegerForKey("dailyRewardsIndex", index); }
    // The default of -99 differs from the values the tests expect, so a key that was not written
    // fails the comparison and can't pass as a zero.
    static int stored(const char* key) { return SPUserDefault::getInstance()->getIntegerForKey(key, -99); }
    static void own(std::initializer_list<int> guns) {
        for (int gun : guns) ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(gun));
    }

    // Stored index and owned guns have to be in place before this call, because the screen decides
    // and commits its reward as it opens. The callbacks are attached after the first frame, which
    // is early enough: the hand-over comes about a second later.
    DailyRewardLayer* reward() {
        DailyRewardLayer* layer = show(DailyRewardLayer::create(), 125);
        layer->onCollect = [this](int coins) { collected.push_back(coins); };
        layer->onGiftGun = [this](SHOP_ITEM gun) { guns.push_back(gun); };
        return layer;
    }
    static std::vector<DailyRewardCell*> days(DailyRewardLayer* layer) {
        std::vector<DailyRewardCell*> out;
        for (int d = 0; d < 5; ++d) out.push_back(layer->getCell(d));
        return out;
    }

    // Amounts and guns in the order they were handed over. They belong to the fixture and not to a
    // layer, so a test that opens several screens adds to the same lists unless it clears them.
    std::vector<int> collected;
    std::vector<SHOP_ITEM> guns;
};

TEST_F(DailyTest, TheLastDayOfTheCycleShowsFourCollectedAndStoresTheNextCycle) {
    storeIndex(4);
    own({3, 15, 51});
    DailyRewardLayer* layer = reward();
    // Checked before any waiting: the index moves on when the screen opens, not when the reward is
    // handed over. From 4 it wraps to 0.
    EXPECT_EQ(stored("dailyRewardsIndex"), 0);
    const std::vector<DailyRewardCell*> rows = days(layer);
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE("day " + std::to_string(d + 1));
        // An assert, so that a missing cell ends the test here and is not dereferenced on the next
        // line.
        ASSERT_NE(rows[d], nullptr);
        EXPECT_TRUE(rows[d]->getCompleted());
        EXPECT_TRUE(rows[d]->getCollectedIcon()->isVisible());
        EXPECT_FALSE(rows[d]->getClock()->isVisible());
        EXPECT_EQ(rows[d]->getHighlight()->getOpacity(), 255);
        EXPECT_EQ(rows[d]->getDayLabel()->getString(), std::to_string(d + 1));
    }
    DailyRewardCell* five = rows[4];
    // Today's cell is in a state of its own: marked to be collected but not yet completed, with
    // its clock still showing. It turns completed at the hand-over below.
    EXPECT_TRUE(five->getItem()->getWillCollect());
    EXPECT_FALSE(five->getCompleted());
    EXPECT_TRUE(five->getClock()->isVisible());
    EXPECT_EQ(five->getItem()->getGunType(), SHOP_ITEM(48)) << "the first gift gun not owned";
    EXPECT_TRUE(five->getGun()->isVisible());
    EXPECT_FALSE(five->getCoins()->isVisible());
    EXPECT_EQ(five->getGun()->getRotation(), 90);
    // The gun is turned by 90 degrees, so its width on screen comes from the other side of its
    // picture. That is why the bounding box is measured here and not the content size.
    EXPECT_NEAR(five->getGun()->getBoundingBox().size.width, 0.5f * five->getFrame()->getContentSize().width, 1e-2)
        << "the gun lies across half the frame";

    // The two waits enclose the hand-over: nothing after 1.0 s, the gun after 1.1 s. A change to
    // the popup's growing time shows up here first.
    seconds(1.0f);
    EXPECT_TRUE(guns.empty()) << "handed over when the popup has grown";
    seconds(0.1f);
    ASSERT_EQ(guns.size(), 1u);
    EXPECT_EQ(guns[0], SHOP_ITEM(48));
    EXPECT_TRUE(collected.empty());
    EXPECT_TRUE(five->getCompleted());
    EXPECT_FALSE(layer->getOkShown());
    seconds(1.0f);
    EXPECT_TRUE(layer->getOkShown());
    EXPECT_TRUE(layer->getOkButton()->isVisible());
    // Long enough for a hand-over that repeats on a timer to show itself as a second entry.
    seconds(3.0f);
    EXPECT_EQ(guns.size(), 1u) << "handed over once";
}

TEST_F(DailyTest, WithEveryGiftGunOwnedDayFivePaysTwoHundredCoins) {
    storeIndex(4);
    // These are the three guns of the test above plus five more. With all eight owned there is no
    // gun left to give, so the cell changes its type to coins and shows the coin picture in place
    // of the gun.
    own({3, 15, 51, 48, 50, 54, 49, 52});
    DailyRewardLayer* layer = reward();
    DailyRewardCell* five = layer->getCell(4);
    EXPECT_EQ(five->getItem()->getType(), DAILY_REWARD_COINS);
    EXPECT_FALSE(five->getGun()->isVisible());
    EXPECT_TRUE(five->getCoins()->isVisible());
    EXPECT_EQ(five->getCoins()->getCoinsLabel()->getString(), "+200");
    seconds(1.2f);
    EXPECT_EQ(collected, std::vector<int>{200});
    EXPECT_TRUE(guns.empty());
}

TEST_F(DailyTest, ADayToComeIsBlueAndAGunDayGold) {
    // Index 1 makes cell 0 a collected day, cell 1 today, and cells 2 to 4 days to come. Cell 3 is
    // then a coin day ahead and cell 4 a gun day ahead, the two kinds compared here.
    storeIndex(1);
    DailyRewardLayer* layer = reward();
    DailyRewardCell* coinDay = layer->getCell(3);
    DailyRewardCell* gunDay = layer->getCell(4);
    ASSERT_EQ(gunDay->getItem()->getType(), DAILY_REWARD_GUN);
    EXPECT_EQ(coinDay->getDayLabel()->getColor(), DailyRewardCell::kBlue);
    EXPECT_EQ(coinDay->getClock()->getColor(), DailyRewardCell::kBlue);
    EXPECT_EQ(coinDay->getFrame()->getColor(), ve::Color3B::white());
    // The casts give the three parts one common pointer type, without which the braced list has no
    // single element type to loop over.
    for (const ve::Node* part : {static_cast<const ve::Node*>(gunDay->getDayLabel()),
                                 static_cast<const ve::Node*>(gunDay->getClock()),
                                 static_cast<const ve::Node*>(gunDay->getFrame())})
        EXPECT_EQ(part->getColor(), ve::Color3B(244, 222, 37));
    DailyRewardCell* done = layer->getCell(0);
    EXPECT_EQ(done->getDayLabel()->getColor(), ve::Color3B::white()) << "a collected day";
    seconds(1.2f);
    EXPECT_EQ(collected, std::vector<int>{50}) << "day two";
}

TEST_F(DailyTest, TheRowsFillThePopupsListFromTheTop) {
    DailyRewardLayer* layer = reward();
    SPCollectionView* list = layer->getList();
    const ve::Size popup = layer->getPopup()->getContentSize();
    // On the 450-point window the popup is 315 wide and about 500.2 high. The list takes 65 % of
    // that, about 325.1, which leaves each of the five rows about 65.0.
    EXPECT_NEAR(popup.width, 0.7f * 450, 1e-3);
    EXPECT_NEAR(popup.height, 0.7f * 450 * 1.5879f, 1e-2);
    EXPECT_NEAR(list->getContentSize().height, 0.65f * popup.height, 1e-3);
    // Starts above any real position so that the first row passes. Y grows upwards, so going from
    // day one to day five each row must lie lower than the one before.
    float lastY = 1e9f;
    for (DailyRewardCell* row : days(layer)) {
        EXPECT_NEAR(row->getContentSize().height, list->getContentSize().height / 5, 1e-3);
        EXPECT_LT(row->getPositionY(), lastY);
        lastY = row->getPositionY();
    }
    EXPECT_EQ(layer->getSubtitle()->getString(), "COME BACK DAILY FOR\nBETTER REWARDS!");
    EXPECT_EQ(layer->getHeading()->getString(), "DAILY REWARD");
    EXPECT_FALSE(layer->getOkButton()->isVisible());
}

TEST_F(DailyTest, AnIndexOutsideTheCycleStartsItAgain) {
    // Valid indexes are 0 to 4. The values cover one just past the end, one far past it, a small
    // negative and the smallest int.
    for (int bad : {-3, 5, 99999, INT_MIN}) {
        SCOPED_TRACE(bad);
        useScreen(screens_test::kPortrait);
        collected.clear();
        // Drops a reward still kept from the round before; the screen would show that one again
        // and would not look at the bad index.
        DailyRewards::set_granted();
        storeIndex(bad);
        DailyRewardLayer* layer = reward();
        EXPECT_EQ(layer->getFocus(), 0);
        for (DailyRewardCell* row : days(layer)) EXPECT_FALSE(row->getCompleted());
        // The bad value is treated as 0, day one is committed, and the index moves on to 1 as on a
        // normal first day.
        EXPECT_EQ(stored("dailyRewardsIndex"), 1);
        seconds(1.2f);
        EXPECT_EQ(collected, std::vector<int>{25});
    }
}

TEST_F(DailyTest, ARewardNeverHandedOverIsShownAgainWithoutANewCommit) {
    storeIndex(4);
    {
        // The inner block ends this pointer's life together with the layer, which is gone once it
        // is removed below.
        DailyRewardLayer* cut = reward();
        seconds(0.5f);  // the process goes before the hand-over
        cut->removeFromParent();
    }
    // The count already includes the reward although nobody received it: the commit is made on
    // opening, and the kept record is what still owes the gun.
    EXPECT_EQ(DailyRewards::getDailyRewardsCollected(), 1);
    ASSERT_TRUE(DailyRewards::get_ungranted());
    own({3});  // as if the shop's record took the gun but the hand-over was not marked
    // A fresh decision would give something else here: the stored index is back at 0, which means
    // day one's coins, and gun 3 is now owned and would be passed over. Getting gun 3 proves that
    // the kept record is used.
    DailyRewardLayer* again = reward();
    EXPECT_EQ(DailyRewards::getDailyRewardsCollected(), 1) << "nothing committed twice";
    EXPECT_EQ(stored("dailyRewardsIndex"), 0);
    EXPECT_EQ(again->getCell(4)->getItem()->getGunType(), SHOP_ITEM(3)) << "the reward as it was committed";
    seconds(1.2f);
    // Exactly one gun also shows that the screen cut off at half a second handed nothing over.
    EXPECT_EQ(guns, std::vector<SHOP_ITEM>{SHOP_ITEM(3)});
}

TEST_F(DailyTest, DamagedKeptRewardsAreDropped) {
    // The texts range from a single letter to four numbers with a word after them. For each of
    // them both readers must report nothing, so that no reward is built from a damaged record.
    for (const char* bad : {"x", "7 0 0 25", "0 1 3 25", "4 1 99 200", "1 0 0 999", "0 0 0 25 extra"}) {
        SPUserDefault::getInstance()->setStringForKey("dailyRewardUngranted", bad);
        EXPECT_FALSE(DailyRewards::get_ungranted()) << bad;
        EXPECT_TRUE(DailyRewards::ungranted_items().empty()) << bad;
    }
}

// ---- the main scene ---------------------------------------------------------

class DailySceneTest : public main_scene_test::MainSceneTest {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        useWorldTime();
    }
    void TearDown() override {
        forgetWorldTime();
        MainSceneTest::TearDown();
    }
    // Timer start, index and sync mark must be stored before this call, since the scene decides
    // while opening whether to show the reward.
    GameScene* runScene() { return open(); }
    static void storeIndex(int index) { SPUserDefault::getInstance()->setIntegerForKey("dailyRewardsIndex", index); }
    // Says that the time was synced since the app last came forward. A known world time alone is
    // not enough, as the test without a sync shows.
    static void synced() { SPWorldTime::getInstance()->setDidSyncAfterBackground(true); }
    static void timerStart(int start) { SPUserDefault::getInstance()->setIntegerForKey(DailyRewards::kTimerKey, start); }
};

TEST_F(DailySceneTest, OpensWhenThePeriodHasRunOutAndPaysItsCoinsOnce) {
    synced();
    struct Case {
        int collectedBefore;
        int startAgo;
        bool opens;
    };
    // The pairs sit on both sides of each limit. With nothing collected yet the period is 240 s,
    // so 239 stays closed and 240 opens; after that it is 82800 s, which is 23 hours, and 82799 is
    // still too early.
    for (const Case c : {Case{0, 239, false}, Case{0, 240, true}, Case{1, 82799, false}, Case{3, 82800, true}}) {
        SCOPED_TRACE(std::to_string(c.collectedBefore) + " collected, started " + std::to_string(c.startAgo) + " s ago");
        DailyRewards::set_granted();
        storeIndex(0);
        SPUserDefault::getInstance()->setIntegerForKey("dailyRewardsCollected", c.collectedBefore);
        timerStart(kWorldNow - c.startAgo);
        // Read before the scene opens, so that the 25 coins show as a difference whatever the
        // purse held.
        const int coins = Game::getCoins();
        GameScene* main = runScene();
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(main->dailyRewardLayer() != nullptr, c.opens);
        if (!c.opens) continue;
        EXPECT_EQ(main->dailyRewardLayer()->getLocalZOrder(), GameScene::kDailyRewardZ);
        // Covers the hand-over at about 1.1 s and the OK button about a second after it, which the
        // tap below needs.
        stepSeconds(2.5f);
        EXPECT_EQ(Game::getCoins(), coins + 25) << "day one's coins";
        tapOn(main->dailyRewardLayer()->getOkButton());
        EXPECT_EQ(main->dailyRewardLayer(), nullptr);
        EXPECT_FALSE(DailyRewards::get_ungranted());
        EXPECT_EQ(Game::getCoins(), coins + 25);
        EXPECT_EQ(SPTimers::getInstance()->getTimeStart(DailyRewards::kTimerKey), kWorldNow);
        // Opening again in the same second finds a timer that has just been restarted, so neither
        // the screen nor its coins may come a second time.
        GameScene* next = runScene();
        EXPECT_EQ(next->dailyRewardLayer(), nullptr) << "not again in the same period";
        EXPECT_EQ(Game::getCoins(), coins + 25);
    }
}

TEST_F(DailySceneTest, StoredTimesFarAheadOrBehindGiveADefinedScreen) {
    synced();
    SPUserDefault::getInstance()->setIntegerForKey("dailyRewardsCollected", 2);
    // Taken as it stands, this start would put the next reward about 1,247 million seconds away,
    // close to forty years.
    timerStart(INT_MAX);
    GameScene* main = runScene();
    EXPECT_EQ(main->dailyRewardLayer(), nullptr);
    EXPECT_EQ(SPTimers::getInstance()->getTimeStart(DailyRewards::kTimerKey), kWorldNow)
        << "a start after now is started again, so the reward comes a period later";

    // The time since this start is 900,000,000 + 2,147,483,643 = 3,047,483,643 s, more than a
    // 32-bit int holds. A difference worked out in int would overflow and could come out negative,
    // as if the timer had not run out.
    timerStart(INT_MIN + 5);
    GameScene* behind = runScene();
    ASSERT_NE(behind->dailyRewardLayer(), nullptr) << "long overdue";
    stepSeconds(2.5f);
    EXPECT_TRUE(behind->dailyRewardLayer()->getOkShown());
}

TEST_F(DailySceneTest, WithoutASyncSinceTheLastStartNothingOpens) {
    SPWorldTime::getInstance()->setDidSyncAfterBackground(false);
    // Far past either period, so the missing sync is the only thing that keeps the screen closed.
    timerStart(kWorldNow - 1'000'000);
    GameScene* main = runScene();
    EXPECT_EQ(main->dailyRewardLayer(), nullptr);
}

TEST_F(DailySceneTest, DayFivesGunIsOwnedWornAndSeen) {
    synced();
    storeIndex(4);
    // 100,000 s is more than the 82,800 s that apply once rewards have been collected, so the
    // screen opens.
    timerStart(kWorldNow - 100'000);
    SPUserDefault::getInstance()->setIntegerForKey("dailyRewardsCollected", 4);
    GameScene* main = runScene();
    ASSERT_NE(main->dailyRewardLayer(), nullptr);
    stepSeconds(1.2f);
    ShopManager* shop = ShopManager::getInstance();
    // No gun is owned at the start, so the first gift gun, 3, is due. Here the main scene's own
    // callbacks do the work: buying, selecting and marking as seen all follow from the one
    // hand-over, which also clears the kept record.
    EXPECT_TRUE(shop->is_item_purchased(SHOP_ITEM(3)));
    EXPECT_EQ(shop->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS), SHOP_ITEM(3));
    EXPECT_TRUE(shop->is_item_not_new(SHOP_ITEM(3)));
    EXPECT_FALSE(DailyRewards::get_ungranted());
}

} // namespace

// Missions: their table, where progress comes from, and when the completion
// notice becomes due.
#include <gtest/gtest.h>

#include <vector>

#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "engine/base/Director.h"
#include "engine/scene/Scene.h"
#include "progression/Missions.h"
#include "progression/SPWorldTime.h"
#include "shop_fresh_folder.h"
#include "widgets/SPTimers.h"
#include "core/WorldIds.h"
#include "scenes/MissionBanner.h"

namespace {

using MissionsTest = FreshFolder;

// Counters are separate for each mission, so an amount that counts towards several of them has to
// be added to each one. Plain ints are cast here to keep the calls short.
void increase_all(std::initializer_list<int> missions, int amount) {
    for (int m : missions) Missions::increase_mission_target_completion(MISSION(m), amount);
}

} // namespace

// Targets of the play-for-days missions are in seconds: 10 days * 86400 = 864000. Ids outside the
// table, 17 and -1 here, still give a usable state with an empty title, target 1 and reward -1, so
// a caller must check the reward before using it as an item.
TEST_F(MissionsTest, TitlesTargetsAndRewards) {
    struct Case { int mission; const char* title; int target; int reward; };
    const Case cases[] = {
        {0, "Unlock 3 guns", 3, 10001},
        {1, "Play 25 times", 25, 10006},
        {2, "Score\n100 headshots", 100, 10012},
        {4, "Score\n2500 headshots", 2500, 10005},
        {7, "Reach level 500", 500, 10007},
        {10, "Collect 25000 coins", 25000, 10010},
        {13, "Shoot 50000 bullets", 50000, 10009},
        {14, "Play the game\n10 days", 864000, 10014},
        {16, "Play the game\n30 days", 2592000, 10017},
        {17, "", 1, -1},
        {-1, "", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        const MissionItem state = Missions::getMissionState(MISSION(c.mission));
        EXPECT_EQ(state.mission, c.mission);
        EXPECT_EQ(state.title, c.title);
        EXPECT_EQ(state.target, c.target);
        EXPECT_EQ(state.reward, c.reward);
        EXPECT_EQ(Missions::getRewardByMission(MISSION(c.mission)), c.reward);
        EXPECT_FALSE(state.did_see_unlock);
    }
    EXPECT_EQ(Missions::getMissions().size(), 17u);
    EXPECT_EQ(Missions::getMissionByReward(SHOP_ITEM(10012)), 2);
    EXPECT_EQ(Missions::getMissionByReward(SHOP_ITEM(10017)), 16);
    // Outfit 10018 exists in the shop but belongs to no mission, so the reverse lookup answers
    // MISSION_NONE.
    EXPECT_EQ(Missions::getMissionByReward(SHOP_ITEM(10018)), MISSION_NONE);

    // The rewards are exactly the outfits of the first two outfit pages, less the plain figure.
    std::vector<SHOP_ITEM> rewards, pages;
    // Both lists are sorted because the mission table and the outfit pages use different orders.
    // Comparing whole vectors also catches a reward given twice, which a set would hide.
    for (MISSION m : Missions::getMissions()) rewards.push_back(Missions::getRewardByMission(m));
    for (int page : {0, 1})
        for (SHOP_ITEM outfit : Shop::get_outfits(OUTFITS_PAGE_TYPE(page)))
            if (outfit != 10000) pages.push_back(outfit);
    std::sort(rewards.begin(), rewards.end());
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(rewards, pages);
}

// Missions 8, 9 and 10 get the same additions: 400 + 600 = 1000 completes mission 8, while mission
// 9 still lacks 4000 of its 5000. The seen flag is set by the addition that reaches the target,
// without any further call.
TEST_F(MissionsTest, CoinsCollectedInSeveralAdditionsCompleteTheFirstCoinMission) {
    increase_all({8, 9, 10}, 400);
    EXPECT_FALSE(Missions::getMissionState(MISSION(8)).done);
    EXPECT_FALSE(Missions::get_did_see_unlocked_notification(MISSION(8)));

    increase_all({8, 9, 10}, 600);
    const MissionItem eight = Missions::getMissionState(MISSION(8));
    EXPECT_TRUE(eight.done);
    EXPECT_EQ(eight.completion, 1000);
    EXPECT_EQ(eight.remaining, 0);
    EXPECT_TRUE(Missions::get_did_see_unlocked_notification(MISSION(8)));
    EXPECT_FALSE(Missions::get_did_see_unlocked_notification(MISSION(9)));
    EXPECT_EQ(Missions::getMissionState(MISSION(9)).remaining, 4000);

    increase_all({8}, 5000);
    EXPECT_EQ(Missions::getMissionState(MISSION(8)).remaining, 0);  // never below zero
    // The counter itself is not capped at the target: 1000 + 5000 is stored as 6000, and only the
    // remaining amount stops at zero.
    EXPECT_EQ(Missions::get_mission_target_completion(MISSION(8)), 6000);

    relaunch();
    EXPECT_EQ(Missions::get_mission_target_completion(MISSION(9)), 1000);
    EXPECT_TRUE(Missions::get_did_see_unlocked_notification(MISSION(8)));
}

// Some missions compute their progress from other state. Level missions report level_reached + 1,
// so 24 completed levels give 25 and finish mission 5. Mission 0 counts owned guns without the
// starting gun: 10 and 17 give 2, and adding gun 1 gives 3, its target.
TEST_F(MissionsTest, ProgressSources) {
    struct Case { const char* what; int level_reached; std::vector<int> guns_bought; int mission; int completion; bool done; };
    const Case cases[] = {
        {"no level completed yet", 0, {}, 5, 1, false},
        {"level 24 completed", 24, {}, 5, 25, true},
        {"level 24 completed, second level mission", 24, {}, 6, 25, false},
        {"starting gun only", 0, {}, 0, 0, false},
        {"guns 4, 10 and 17", 0, {10, 17}, 0, 2, false},
        {"a fourth gun", 0, {10, 17, 1}, 0, 3, true},
        {"outfits do not count", 0, {10, 10002, 10003}, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The wait must come before the removal, or a save still under way could bring the old
        // record back. Preloading without a file then rebuilds the starting items, so purchases of
        // one case do not count in the next. The user defaults are not cleared, which is why the
        // seen flag can still be read after the loop.
        ASSERT_TRUE(velvo_test::waitForFileWrites());
        std::filesystem::remove(path(ShopDataModel::FILE_NAME));
        shop()->preload();
        SPUserDefault::getInstance()->setIntegerForKey("level_reached", c.level_reached);
        for (int item : c.guns_bought) shop()->set_item_purchase(SHOP_ITEM(item));
        const MissionItem state = Missions::getMissionState(MISSION(c.mission));
        EXPECT_EQ(state.completion, c.completion);
        EXPECT_EQ(state.done, c.done);
    }
    // The fourth gun above reached the target through the purchase itself.
    EXPECT_TRUE(Missions::get_did_see_unlocked_notification(MISSION(0)));
}

// The steps build on one another in a single counter: set to 10, plus 14 is 24, plus 1 is 25,
// where the flag turns on. Reordering or removing a row changes what the later rows expect.
TEST_F(MissionsTest, NoticeBecomesDueOnceWhenTheTargetIsReached) {
    struct Step { int value; bool increase; bool notice_due_after; int completion_after; };
    // Mission 1: target 25, stored counter.
    const Step steps[] = {
        {10, false, false, 10},
        {14, true, false, 24},
        {1, true, true, 25},
        {0, false, true, 0},   // the notice stays seen even when the counter is set back
        {30, false, true, 30},
    };
    for (const Step& s : steps) {
        if (s.increase)
            Missions::increase_mission_target_completion(MISSION(1), s.value);
        else
            Missions::set_mission_target_completion(MISSION(1), s.value);
        EXPECT_EQ(Missions::get_did_see_unlocked_notification(MISSION(1)), s.notice_due_after) << s.value;
        EXPECT_EQ(Missions::get_mission_target_completion(MISSION(1)), s.completion_after);
    }

    // A computed mission keeps reading its own source whatever is stored.
    Missions::set_mission_target_completion(MISSION(5), 400);
    // Mission 5 reads level_reached, which is unset here, so completion stays 1 and the 400 passed
    // in neither shows up nor sets the flag.
    EXPECT_EQ(Missions::get_mission_target_completion(MISSION(5)), 1);
    EXPECT_FALSE(Missions::get_did_see_unlocked_notification(MISSION(5)));
    // Beyond the list the target is 1.
    Missions::increase_mission_target_completion(MISSION(20), 1);
    EXPECT_TRUE(Missions::get_did_see_unlocked_notification(MISSION(20)));
}

namespace {

// The play-on-many-days missions count world-time seconds on their timer.
class DaysPlayedTest : public FreshFolder {
protected:
    // The mission timer has to be marked as running on world time. The device clock is fixed at
    // another value, so reading it by mistake would give a very different number of seconds.
    void SetUp() override {
        FreshFolder::SetUp();
        SPTimers::setDeviceClock([] { return 1'700'000'000L; });
        SPTimers::getInstance()->set_timer_sync_world(Missions::kTimerKey);
    }
};

} // namespace

// With world time known, completion is the time since the timer's start, held between 0 and the
// target. Forty days give 864000 for the ten-day mission 14 and 2592000 for the thirty-day mission
// 16, and a clock 50 seconds behind the start gives 0. A world time of 0 means unknown and falls
// back to the stored counter. The rows share one timer, started in the third, so their order
// matters.
TEST_F(DaysPlayedTest, WorldTimeOnTheMissionTimerOrTheStoredCounterWithoutIt) {
    constexpr int kDay = 86400;
    constexpr int kStart = 1'000'000'000;
    SPWorldTime& world = *SPWorldTime::getInstance();
    // 77 differs from the computed values in the table, so seeing it shows that the stored counter
    // was read.
    SPUserDefault::getInstance()->setIntegerForKey("xmission_14", 77);

    struct Case { const char* what; int world_time; bool start_timer; int mission; int completion; bool done; };
    const Case cases[] = {
        {"world time unknown: the stored counter", 0, false, 14, 77, false},
        {"timer never started: nothing counted yet", kStart, false, 14, 0, false},
        {"just started", kStart, true, 14, 0, false},
        {"three days on", kStart + 3 * kDay, false, 14, 3 * kDay, false},
        {"ten days on", kStart + 10 * kDay, false, 14, 10 * kDay, true},
        {"ten days on, twenty-day mission", kStart + 10 * kDay, false, 15, 10 * kDay, false},
        {"forty days on: at most the target", kStart + 40 * kDay, false, 14, 10 * kDay, true},
        {"forty days on, thirty-day mission", kStart + 40 * kDay, false, 16, 30 * kDay, true},
        {"world time behind the start", kStart - 50, false, 14, 0, false},
        {"world time lost again", 0, false, 14, 77, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.setTime(c.world_time);
        // World time is set just before this because the timer takes its start from it. Starting
        // first would record the time of the previous row.
        if (c.start_timer) SPTimers::getInstance()->start(Missions::kTimerKey);
        const MissionItem state = Missions::getMissionState(MISSION(c.mission));
        EXPECT_EQ(state.completion, c.completion);
        EXPECT_EQ(state.done, c.done);
    }
}

namespace {

// A running scene that holds the game's main layer, so the completion banner
// has somewhere to drop in.
class MissionBannerTest : public FreshFolder {
protected:
    // The main layer is a direct child of the scene and carries the tag kMainLayer. A test can
    // remove it by that tag to leave the banner without its place.
    void SetUp() override {
        FreshFolder::SetUp();
        MissionBanner::install();
        scene_ = ve::Scene::create();
        ve::Node* mainLayer = ve::Node::create();
        mainLayer->setContentSize({450, 800});
        scene_->addChild(mainLayer, 0, node_tag::kMainLayer);
        director()->runWithScene(scene_);
    }

    static ve::Director* director() { return ve::Director::getInstance(); }
    // Looks at direct children of the scene only, since the banner is added there beside the main
    // layer and not inside it.
    int banners() const {
        int count = 0;
        for (ve::Node* child : scene_->getChildren()) count += child->getTag() == node_tag::kMissionBanner;
        return count;
    }

    ve::Scene* scene_ = nullptr;  // held by the director
};

} // namespace

// 999 leaves mission 8 one short of 1000 and shows nothing; the next coin shows the banner and
// sets the seen flag together.
TEST_F(MissionBannerTest, ReachingATargetShowsTheBannerOnce) {
    Missions::increase_mission_target_completion(MISSION(8), 999);
    EXPECT_EQ(banners(), 0) << "one coin short of the target";

    Missions::increase_mission_target_completion(MISSION(8), 1);
    EXPECT_EQ(banners(), 1);
    EXPECT_TRUE(Missions::get_did_see_unlocked_notification(MISSION(8)));

    // Once it has gone, growing further or setting the counter again brings no second one.
    scene_->removeChildByTag(node_tag::kMissionBanner);
    // Both calls leave the counter above the target, at 1500 and then at 2000. The flag set
    // earlier is what holds back a second banner.
    Missions::increase_mission_target_completion(MISSION(8), 500);
    Missions::set_mission_target_completion(MISSION(8), 2000);
    EXPECT_EQ(banners(), 0);

    // Setting a counter to its target shows the banner as well.
    Missions::set_mission_target_completion(MISSION(1), 25);
    EXPECT_EQ(banners(), 1);
}

// Reaching the target sets the seen flag whether or not a banner could be shown. A notice that
// comes due while the main layer is absent is therefore lost, not kept for later.
TEST_F(MissionBannerTest, ANoticeDueWithoutTheMainLayerIsSpentUnseen) {
    scene_->removeChildByTag(node_tag::kMainLayer);
    Missions::set_mission_target_completion(MISSION(11), 5000);
    EXPECT_EQ(banners(), 0);
    EXPECT_TRUE(Missions::get_did_see_unlocked_notification(MISSION(11)));

    // Putting the layer back shows that the spent flag, and no longer the missing layer, is what
    // keeps the banner away.
    ve::Node* mainLayer = ve::Node::create();
    mainLayer->setContentSize({450, 800});
    scene_->addChild(mainLayer, 0, node_tag::kMainLayer);
    Missions::increase_mission_target_completion(MISSION(11), 1);
    EXPECT_EQ(banners(), 0);
}

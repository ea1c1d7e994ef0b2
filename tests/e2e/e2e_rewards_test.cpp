// The boss list and its bonus machine, played by the bot: the last boss of a
// list defeated in a level, the list that opens at once in the next scene,
// the claim, the machine's spins and their prizes paid exactly once.
#include <algorithm>
#include <set>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "progression/PendingBonusMachine.h"
#include "progression/black_list_seed.h"
#include "scenes/rewards/BonusMachine.h"
#include "scenes/rewards/BonusMachineLayer.h"
#include "scenes/rewards/BossListLayer.h"

namespace e2e {
namespace {

using progression_test::writeBlackList;

constexpr int kMachineFrames = 60 * kFramesPerSecond;

// Both helpers run once per frame inside until: untilSceneReplaced watches for the new scene while
// watchVideos answers the ads. expectPaidOnce then compares the player's data with the prizes a
// test noted while the machine was still open.
class RewardsRun : public RunTest {
protected:
    // Plays on until the scene shown now is replaced, delivering every
    // rewarded video the game asks for as watched.
    bool untilSceneReplaced(int limit) {
        // Holding a reference keeps the old scene alive, so its address can't be reused by the new
        // scene and make the two pointers compare equal.
        ve::RefPtr<GameScene> shown(run());
        return until(
            [&] {
                watchVideos();
                // A new scene counts only once it is prepared, so callers can look for its layers
                // straight away.
                return run() && run() != shown.get() && run()->prepared();
            },
            limit);
    }
    // The device keeps a running count of ad calls, and a completion is sent only when that count
    // rises. With counts of 0, 1, 1 over three frames, only the second frame sends one.
    void watchVideos() {
        // A count remembered from another device means nothing here: left at 1, it would hide this
        // device's first request.
        if (watchedOn_ != &device()) {
            watchedOn_ = &device();
            videosShown_ = 0;
        }
        const int asked = device().count("showHeyzapVideoAdWithCallBack");
        if (asked > videosShown_) {
            videosShown_ = asked;
            PlatformManager::heyzapVideoCompleted("video", WATCH_VIDEO_STATE_WATCHED);
        }
    }
    // Every spin the machine made was paid once: coins counted once, items
    // owned once and the last one won worn.
    static void expectPaidOnce(const std::vector<BONUS_INF0>& won, int coinsBefore) {
        // Only coin prizes add to the sum: 50 coins before, then a gun and a 100-coin prize, must
        // give exactly 150.
        int coins = coinsBefore;
        for (const BONUS_INF0& p : won) coins += p.type == BONUS_INF0::kCoins ? p.coins : 0;
        EXPECT_EQ(Game::getCoins(), coins);
        ShopManager* shop = ShopManager::getInstance();
        const std::vector<SHOP_ITEM> owned = shop->get_items_purchased(SHOP_ITEMS_CATEGORY_ALL);
        // A set drops duplicates, so an item listed twice makes it smaller than the vector.
        EXPECT_EQ(std::set<SHOP_ITEM>(owned.begin(), owned.end()).size(), owned.size()) << "nothing owned twice";
        for (const BONUS_INF0& p : won) {
            if (p.type == BONUS_INF0::kGun) {
                EXPECT_TRUE(shop->is_item_purchased(p.gun)) << "gun " << int(p.gun);
                EXPECT_EQ(shop->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS), p.gun);
            }
            if (p.type == BONUS_INF0::kOutfit) {
                EXPECT_TRUE(shop->is_item_purchased(p.outfit)) << "outfit " << int(p.outfit);
                EXPECT_EQ(shop->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS), p.outfit);
                EXPECT_EQ(storedInt(PendingBonusMachine::kOutfitCooldownKey), 0);
            }
        }
    }

private:
    // Used only for comparing addresses, never to reach the device.
    const ScriptedNativeHelper* watchedOn_ = nullptr;
    int videosShown_ = 0;
};

TEST_F(RewardsRun, TheLastBossOfAListLightsTheListAndItsMachinePaysOnce) {
    // Two bosses are already down and the third still stands, so the list can only be completed by
    // playing the level.
    startApp(kSeed, [] { writeBlackList({{20000, true}, {20006, true}, {20031, false}}, 1); });
    ASSERT_TRUE(until([&] { return run() && run()->started(); }, kLaunchFrames));
    ve::RefPtr<GameScene> level(run());
    EXPECT_EQ(level->bossListLayer(), nullptr) << "one boss still stands";
    ASSERT_TRUE(until([&] { return level->reported(GameplayReport::level_completed) > 0; }, kLevelFrames))
        << "kills " << gameplay()->kills << ", game over " << gameplay()->game_over;
    // Set before the scene changes, so that the bot doesn't start another run over the list being
    // checked.
    bot.settings().start_runs = false;
    ASSERT_TRUE(untilSceneReplaced(5 * kFramesPerSecond));

    GameScene* menu = run();
    BossListLayer* list = menu->bossListLayer();
    ASSERT_NE(list, nullptr) << "a completed list opens at once";
    EXPECT_TRUE(list->getAllDefeated());
    for (const BlackListEntry& e : list->getEntries()) EXPECT_TRUE(e.defeated) << e.enemy_type;
    EXPECT_EQ(list->getHeading()->getString(), "LIST NO. 1 COMPLETED!");
    EXPECT_NE(menu->hud()->getBossListButton()->getActionByTag(GameScene::kPulseTag), nullptr)
        << "the boss-list button is lit";
    // Read before the claim, so the final sum covers everything paid from here on.
    const int coinsBefore = Game::getCoins();

    ASSERT_TRUE(until([&] { return run()->bonusMachineLayer() != nullptr; }, 5 * kFramesPerSecond))
        << "the bot did not claim";
    // The list number moves on at the claim, while the machine is still open, not when it ends.
    EXPECT_EQ(ShopManager::getInstance()->get_current_blacklist_num(), 2);
    BonusMachineLayer* machine = run()->bonusMachineLayer();
    // Copied by value because the prize is checked after the scene that owns the machine has been
    // replaced.
    const BONUS_INF0 free = machine->getPrizes().at(machine->getFreeIndex());

    ASSERT_TRUE(untilSceneReplaced(kMachineFrames)) << "the machine did not end";
    expectPaidOnce({free}, coinsBefore);
    EXPECT_FALSE(PendingBonusMachine::load()) << "an ended machine is not kept";
    EXPECT_EQ(run()->bonusMachineLayer(), nullptr);
    EXPECT_EQ(run()->bossListLayer(), nullptr);
}

TEST_F(RewardsRun, WithAVideoTheSecondSpinPaysItsOwnPrizeOnce) {
    for (uint64_t seed : {kSeed, kSeed + 1, kSeed + 2}) {
        SCOPED_TRACE(seed);
        startApp(seed, [] { writeBlackList({{20000, true}, {20006, true}, {20031, true}}, 1); });
        device().videoAvailable = true;
        bot.settings().start_runs = false;
        ASSERT_TRUE(until([&] { return run() && run()->bonusMachineLayer(); }, kLaunchFrames));
        BonusMachineLayer* machine = run()->bonusMachineLayer();
        // Both winning indices can be read as soon as the machine opens, so the expected prizes
        // are noted before the outcome is seen.
        const std::vector<BONUS_INF0> won = {machine->getPrizes().at(machine->getFreeIndex()),
                                             machine->getPrizes().at(machine->getVideoIndex())};
        // This must be read before the first spin pays, or that prize would be counted twice in
        // the expected total.
        const int coinsBefore = Game::getCoins();
        ASSERT_TRUE(untilSceneReplaced(kMachineFrames)) << "the machine did not end";
        // Exactly one request per launch: the free spin needs no video.
        EXPECT_EQ(device().count("showHeyzapVideoAdWithCallBack"), 1);
        expectPaidOnce(won, coinsBefore);
        shutDown();
    }
}

// The item goes only into the field that matches the type, and coin prizes ignore it.
BONUS_INF0 prize(int type, int item, int coins) {
    BONUS_INF0 p;
    p.type = type;
    if (type == BONUS_INF0::kGun) p.gun = SHOP_ITEM(item);
    if (type == BONUS_INF0::kOutfit) p.outfit = SHOP_ITEM(item);
    p.coins = coins;
    return p;
}

TEST_F(RewardsRun, EachKindOfPrizeIsPaidToThePlayer) {
    // Machines kept from a claim, each with its free spin on another kind.
    for (const BONUS_INF0& big : {prize(BONUS_INF0::kOutfit, 10042, 0), prize(BONUS_INF0::kGun, 16, 0),
                                  prize(BONUS_INF0::kCoins, 0, 100)}) {
        SCOPED_TRACE(big.type);
        startApp(kSeed, [&] {
            // The one boss on list 5 still stands, so the machine can't come from a completed
            // list, only from the record saved below.
            writeBlackList({{20002, false}}, 5);
            // Starting from 9 makes the zero expected after an outfit prize proof of a reset.
            SPUserDefault::getInstance()->setIntegerForKey(PendingBonusMachine::kOutfitCooldownKey, 9);
            PendingBonusMachine kept;
            kept.list = 5;
            kept.outcome.prizes = {prize(BONUS_INF0::kCoins, 0, 50), big, prize(BONUS_INF0::kCoins, 0, 75),
                                   prize(BONUS_INF0::kCoins, 0, 25)};
            // The win flags sit on the same entries as the indices below: 1 for the free spin, 2
            // for the video.
            kept.outcome.prizes[1].first_win = true;
            kept.outcome.prizes[2].second_win = true;
            kept.outcome.free_index = 1;
            kept.outcome.video_index = 2;
            kept.save();
        });
        bot.settings().start_runs = false;
        ASSERT_TRUE(until([&] { return run() && run()->bonusMachineLayer(); }, kLaunchFrames)) << "it comes back";
        const BONUS_INF0 free = run()->bonusMachineLayer()->getPrizes().at(1);
        ASSERT_EQ(free.type, big.type);
        const int coinsBefore = Game::getCoins();
        ASSERT_TRUE(untilSceneReplaced(kMachineFrames));
        // Only the free prize may be paid: for the 100-coin machine the total rises by 100,
        // without the video entry's 75.
        expectPaidOnce({free}, coinsBefore);
        shutDown();
    }
}

} // namespace
} // namespace e2e

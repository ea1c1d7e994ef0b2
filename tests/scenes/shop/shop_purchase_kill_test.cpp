// A purchase never loses what the player paid for. The coins live in the
// settings store and the owned guns in the shop's record, two files that the
// background writer writes: a child process buys guns through the store's
// button, one roulette after another, and is killed at a random moment; the
// next launch (the record and the store read back from disk) must find every
// coin paid matched by a gun.
#include <memory>
#include <vector>

#include "../../engine/platform_testing.h"
#include "core/SPUserDefault.h"
#include "progression/ShopDataModel.h"
#include "shop_fixture.h"

namespace shop_test {
namespace {

constexpr int kRounds = 40;
constexpr int kStartingCoins = 2000;  // eight guns of page 0 at 250

int pageZeroGunsBought() {
    int bought = 0;
    for (SHOP_ITEM gun : Shop::get_guns(SHOP_PAGE_TYPE(0)))
        if (gun != SHOP_ITEM(4) && ShopManager::getInstance()->is_item_purchased(gun)) ++bought;
    return bought;
}

TEST_F(ShopSceneTest, AKillAtAnyMomentOfAPurchaseLeavesCoinsAndGunsInStep) {
    std::vector<std::unique_ptr<velvo_test::TempFolder>> folders;
    for (int i = 0; i < kRounds; ++i) folders.push_back(std::make_unique<velvo_test::TempFolder>());
    int round = 0;
    int before = 0, after = 0;

    velvo_test::killAtRandomMoments(
        kRounds,
        [&](int progress) {
            // The child: a player with 2000 coins saved, in the store, buying.
            ve::FileUtils::getInstance()->setWritablePath(folders[round]->path());
            ve::UserDefault::reset();
            ShopManager::getInstance()->preload();
            giveCoins(kStartingCoins);
            ve::UserDefault::getInstance()->flush();
            startScene(screens_test::kPortrait);
            ShopLayer* shop = openShop();
            if (!shop) ::_exit(2);
            velvo_test::reportProgress(progress, 0);
            for (int bought = 1; shop->getBuyButton()->isActive(); ++bought) {
                tapOn(shop->getBuyButton());
                until([&] { return !shop->isUnlocking(); }, kRouletteFrames);
                // The record and the store go to disk on the writer's thread
                // meanwhile; only a purchase known written is reported.
                if (!SPFileModel::saveDirtyDocuments()) ::_exit(3);
                velvo_test::reportProgress(progress, bought);
            }
            for (;;) ::pause();
        },
        [&](int, long reported) {
            // The next launch.
            ve::FileUtils::getInstance()->setWritablePath(folders[round]->path());
            ve::UserDefault::reset();
            ShopManager::getInstance()->preload();
            const int bought = pageZeroGunsBought();
            EXPECT_EQ(Game::getCoins(), kStartingCoins - 250 * bought)
                << "round " << round << ": " << bought << " guns bought, last step reported " << reported;
            EXPECT_GE(bought, reported > 0 ? reported : 0) << "a purchase the child saw written was lost";
            (bought == 0 ? before : after) += 1;
            ++round;
        });
    std::printf("kills before the first purchase landed: %d, after it: %d\n", before, after);
    ve::FileUtils::getInstance()->setWritablePath(folderPath());
    ve::UserDefault::reset();
    ShopManager::getInstance()->preload();
}

TEST_F(ShopSceneTest, APaymentLeftHalfWayIsFinishedByTheNextLaunch) {
    giveCoins(600);
    ve::UserDefault::getInstance()->flush();
    // The record's write of a paid purchase, and a kill before the store's:
    // the unsaved store is lost.
    {
        ShopDataModel record;
        record.preload();
        record.purchase_paid(SHOP_ITEM(10), 250);
        ASSERT_TRUE(record.has_pending_store());
    }
    ve::UserDefault::reset();
    EXPECT_EQ(Game::getCoins(), 600) << "the store on disk holds the old balance";

    ShopManager::getInstance()->preload();  // the next launch
    EXPECT_TRUE(ShopManager::getInstance()->is_item_purchased(SHOP_ITEM(10)));
    EXPECT_EQ(Game::getCoins(), 350);
    SPUserDefault* store = SPUserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("beterGunIncreaser", 0), 7) << "the ramp the stronger gun started";
    EXPECT_EQ(store->getIntegerForKey("oldBestGunDamage", 0), 3);
    ShopDataModel reread;
    reread.preload();
    EXPECT_FALSE(reread.has_pending_store()) << "settled once, and written";
    ve::UserDefault::reset();
    EXPECT_EQ(Game::getCoins(), 350) << "and the store holds it on disk";
}

} // namespace
} // namespace shop_test

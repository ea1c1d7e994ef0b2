// The weapon shop as a player meets it on the menu: opening on the page of
// the selected gun, selecting guns, the info panel and the gun's figures, the
// daily and black-list notes, buying a random gun for coins with its
// roulette, the social panel, and closing (tap above the store, back key).
#include <vector>

#include "combat/Player.h"
#include "combat/Weapon.h"
#include "gameplay/ShopLamp.h"
#include "scenes/CoinsAmmountSprite.h"
#include "scenes/SettingsLayer.h"
#include "scenes/shop/ShopLook.h"
#include "scenes/shop/ShopRoulette.h"
#include "scenes/shop/ShopSocialPanel.h"
#include "shop_fixture.h"

namespace shop_test {
namespace {

using Roulette = ShopRoulette;

// Frames (from the tap) at which the roulette's flashes came, watched frame by frame.
struct FlashLog {
    // Entry k is the frame of flash k. Two flashes in one frame give two equal entries, so the
    // index stays the flash's number.
    std::vector<int> frames;
    // Stays -1 when the roulette is still running after kRouletteFrames; the tests check this
    // before they trust the log.
    int finishedAt = -1;
};

// Steps the game itself and notes each rise of the store's flash counter. Call it straight after
// the tap: frame 0 is the moment of the call, and flashes counted before it are not logged.
FlashLog followRoulette(ShopLayer* shop) {
    FlashLog log;
    int seen = shop->getRouletteFlashes();
    for (int frame = 0; frame < kRouletteFrames; ++frame) {
        // Logged before the end is looked for, so a flash that came in the same step as the finish
        // still gets its entry.
        for (; seen < shop->getRouletteFlashes(); ++seen) log.frames.push_back(frame);
        if (!shop->isUnlocking()) {
            log.finishedAt = frame;
            break;
        }
        // One step is a sixtieth of a second, which is why the callers divide a frame number by 60
        // to get seconds.
        ve::Director::getInstance()->step(1.0f / 60.0f);
    }
    return log;
}

// Taps the menu's shop button itself instead of calling openShop(), because it needs the store in
// the moments before it counts as opened.
TEST_F(ShopSceneTest, OpensOnTheFirstPageAndItsBottomAfterTheOpeningDelay) {
    giveCoins(250);
    tapOn(mainScene()->hud()->getShopButton());
    ShopLayer* shop = mainScene()->shopLayer();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getParent(), mainScene()->overlay());
    EXPECT_EQ(shop->getLocalZOrder(), GameScene::kShopZ);
    EXPECT_EQ(shop->getTitleLabel()->getString(), "GUN STORE");
    EXPECT_FALSE(shop->isOpened());
    EXPECT_EQ(shop->getBuyButton(), nullptr) << "the bottom comes 0.3 s after the store";
    // The product is cut to a whole number of frames, so one more frame makes sure the delay has
    // passed.
    step(int(PagedShopLayer::kOpeningDelay * kFramesPerSecond) + 1);
    ASSERT_TRUE(shop->isOpened());
    EXPECT_EQ(shop->getCurrentPage(), 0);
    // The order on the strip is not the order of the numbers: page 5 stands fourth, between 2 and
    // 3. Dots go by place in this list, not by page number.
    EXPECT_EQ(shop->getPages(), (std::vector<int>{0, 1, 2, 5, 3, 4, 6, 7, 999}));
    ASSERT_NE(shop->getPageControl(), nullptr);
    EXPECT_TRUE(shop->getBuyButton()->isActive()) << "250 coins buy a gun of page 0";
    EXPECT_NE(shop->getBuyButton()->getActionByTag(shop_look::kPulseTag), nullptr) << "it pulses";
    // The cast gives null if the child is missing or is no label, so the pointer is asserted
    // before its text is read.
    auto* price = dynamic_cast<ve::Label*>(
        shop->getBuyButton()->getContentSprite()->getChildByTag(PagedShopLayer::kPriceLabelTag));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "250");
    // The world made room: the menu left, the scene slid up and zoomed, the lamp came.
    step(30);
    EXPECT_NEAR(mainScene()->getPositionY(), 0.4f * mainScene()->getContainer()->getContentSize().height, 0.5f);
    EXPECT_NEAR(world()->getScale(), 1.25f, 1e-3f);
    ASSERT_NE(world()->shop_lamp, nullptr);
    EXPECT_EQ(world()->shop_lamp->getPage(), 0);
}

// The gun is bought and selected before the store opens, since the selected gun decides the
// opening page.
TEST_F(ShopSceneTest, WithGunTwentySelectedItOpensOnPageTwoWithoutAGlide) {
    ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(20));
    ShopManager::getInstance()->set_item_selected(SHOP_ITEM(20));
    tapOn(mainScene()->hud()->getShopButton());
    ShopLayer* shop = mainScene()->shopLayer();
    ASSERT_NE(shop, nullptr);
    // Waits only until the first frame on which the store is open, so the checks below see that
    // very frame and would catch a page still sliding in.
    ASSERT_TRUE(until([&] { return shop->isOpened(); }, kOpenFrames));
    EXPECT_EQ(shop->getCurrentPage(), 2);
    SPCollectionView* view = shop->getCollectionView();
    EXPECT_EQ(view->getNextPage(), nullptr) << "no glide: the jump is immediate";
    ShopLayerCell* cell = shop->get_cell(2);
    EXPECT_EQ(view->getPageNow(), cell);
    // The cell and the view have different parents, so both middles are taken to world points
    // before they are compared.
    const ve::Vec2 cellMiddle = cell->getParent()->convertToWorldSpace(cell->getPosition());
    const ve::Vec2 viewMiddle = view->getParent()->convertToWorldSpace(view->getPosition());
    EXPECT_NEAR(cellMiddle.x, viewMiddle.x, 0.5f) << "page 2 is on screen on the opening frame";
    EXPECT_EQ(shop->getPageControl()->getIndocatorDotByIndex(2)->getColor(), shop_look::kBlue);
    // The dot must be right at once, but the lamp is read only after the scene has settled.
    step(kSettleFrames);
    EXPECT_EQ(world()->shop_lamp->getPage(), 1) << "pages 1 and 2 share one lamp";
}

TEST_F(ShopSceneTest, TheFirstPurchaseWithOnlyTheStartingGunIsTenOrSeventeenAfterASlowingRoulette) {
    // One gun of page 0 costs 250, so 10 coins stay: enough to tell a single payment from a double
    // one, and too few for a second gun.
    giveCoins(260);
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->getCurrentPage(), 0);
    tapOn(shop->getBuyButton());
    EXPECT_TRUE(shop->isUnlocking());
    EXPECT_FALSE(touchesOn()) << "no taps while the roulette runs";
    // Payment comes before the roulette: 260 - 250 = 10 while the flashes have yet to run.
    EXPECT_EQ(coins(), 10) << "paid at once";
    const FlashLog log = followRoulette(shop);
    ASSERT_GE(log.finishedAt, 0) << "the roulette never ended";

    // 8 locked guns, lengthened to 20, and the winner once more: 21 flashes,
    // entry k at min(0.1 + 0.005 k, 0.8) × k seconds after the tap.
    ASSERT_GE(log.frames.size(), 21u);
    // A flash can only be seen on a whole frame, hence the slack of one and a half frames. Flash 1
    // is due at 0.105 s, which is 6.3 frames.
    for (std::size_t k = 0; k < log.frames.size(); ++k)
        EXPECT_NEAR(log.frames[k] / 60.0f, Roulette::delayOf(int(k)), 1.5f / 60) << "flash " << k;
    EXPECT_NEAR(Roulette::delayOf(1), 0.105f, 1e-6f);
    // The last of the 21 flashes is k = 20: 0.1 + 0.005 × 20 = 0.2, times 20 gives 4 s, or frame
    // 240.
    EXPECT_NEAR(log.frames.back() / 60.0f, 4.0f, 2.0f / 60);
    // Each gap is 0.01 s longer than the one before (0.105, 0.115, 0.125 s), only 0.6 of a frame.
    // Rounding to whole frames can therefore make a gap look one frame shorter, which the - 1
    // allows. The loop starts at 2 because it compares two gaps.
    for (std::size_t k = 2; k < log.frames.size(); ++k)
        EXPECT_GE(log.frames[k] - log.frames[k - 1], log.frames[k - 1] - log.frames[k - 2] - 1) << "the roulette slows";

    // The winner is drawn at random, so the test learns it from the selection, which the purchase
    // moves to the new gun.
    const SHOP_ITEM won = selectedGun();
    EXPECT_TRUE(won == SHOP_ITEM(10) || won == SHOP_ITEM(17)) << "got gun " << won;
    EXPECT_TRUE(owned(won));
    EXPECT_TRUE(touchesOn());
    EXPECT_EQ(coins(), 10);
    ShopLayerCellItem* item = gunItem(shop, won);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isPurchased());
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->isInfoOpen());
    EXPECT_FALSE(gunItem(shop, SHOP_ITEM(4))->isSelected()) << "one gun is drawn selected";
    EXPECT_EQ(world()->player->weapon->item, won) << "the gunman holds the new gun";
    EXPECT_FALSE(shop->getBuyButton()->isActive()) << "10 coins buy nothing";
    // The balance is already 10 by now; the counter's label gets a second to show the same number.
    step(60);
    EXPECT_EQ(mainScene()->coinCounter()->getCoinsLabel()->getString(), "10");
}

TEST_F(ShopSceneTest, AStoreTakenAwayDuringTheRouletteKeepsThePurchaseAndGivesTouchesBack) {
    // Exactly the price of one gun, so the balance must be 0 once the store is gone.
    giveCoins(250);
    ShopLayer* shop = openShop();
    tapOn(shop->getBuyButton());
    // One second in, well before the last flash at 4 s, so the store goes while the roulette is
    // under way.
    step(60);
    ASSERT_TRUE(shop->isUnlocking());
    ASSERT_FALSE(touchesOn());
    // Called directly, because with touches off no tap could close the store. The shop pointer is
    // not used after this line.
    mainScene()->didSelect_back_shop();
    EXPECT_TRUE(touchesOn());
    EXPECT_EQ(coins(), 0);
    EXPECT_TRUE(owned(SHOP_ITEM(10)) || owned(SHOP_ITEM(17))) << "paid for, so handed over";
    // Five seconds, longer than the whole roulette would have run: nothing left over from it may
    // switch touches off again.
    step(300);
    EXPECT_TRUE(touchesOn());
}

TEST_F(ShopSceneTest, APageWithOneLockedGunHandsItOverAtOnce) {
    const std::vector<SHOP_ITEM> page = Shop::get_guns(SHOP_PAGE_TYPE(0));
    // Buys every gun of the page but the last. Writing j + 1 < size keeps the unsigned count from
    // wrapping below zero, as size - 1 would on an empty page.
    for (std::size_t j = 0; j + 1 < page.size(); ++j) ShopManager::getInstance()->set_item_purchase(page[j]);
    const SHOP_ITEM last = page.back();
    giveCoins(300);
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    tapOn(shop->getBuyButton());
    // No frame is stepped after the tap: with a single gun to win there is nothing to draw, so the
    // purchase, the selection and the payment are all done within it.
    EXPECT_FALSE(shop->isUnlocking());
    EXPECT_TRUE(touchesOn());
    EXPECT_EQ(shop->getRouletteFlashes(), 0);
    EXPECT_TRUE(owned(last));
    EXPECT_EQ(selectedGun(), last);
    EXPECT_EQ(coins(), 50);
    EXPECT_FALSE(shop->getBuyButton()->isActive()) << "nothing left to buy on the page";
}

TEST_F(ShopSceneTest, ShortCoinsNeitherBuyNorGoBelowNothing) {
    // One coin short of the price of page 0, the nearest case that must be refused.
    giveCoins(249);
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    SPButton* buy = shop->getBuyButton();
    EXPECT_FALSE(buy->isActive());
    EXPECT_EQ(buy->getContentSprite()->getOpacity(), shop_look::kDimmed);
    EXPECT_EQ(buy->getActionByTag(shop_look::kPulseTag), nullptr);
    tapOn(buy);
    // Asked past the button as well: the purchase must refuse by itself and not lean on the button
    // being inactive.
    shop->unlock_random_weapon();
    step(30);
    EXPECT_EQ(coins(), 249);
    // The one gun owned is the one the player starts with.
    EXPECT_EQ(ShopManager::getInstance()->get_items_purchased(SHOP_ITEMS_CATEGORY_GUNS).size(), 1u);
    EXPECT_FALSE(ShopManager::getInstance()->buy_for_coins(SHOP_ITEM(10), 250));
    // A price of 0 is always affordable, so only the ownership check can refuse here.
    EXPECT_FALSE(ShopManager::getInstance()->buy_for_coins(SHOP_ITEM(4), 0)) << "owned already";
    EXPECT_EQ(coins(), 249);
}

TEST_F(ShopSceneTest, TheSelectedGunTappedTwiceOpensItsPanelThenItsFigures) {
    ShopLayer* shop = openShop();
    ShopLayerCellItem* usp = gunItem(shop, SHOP_ITEM(4));
    ASSERT_NE(usp, nullptr);
    ASSERT_TRUE(usp->isSelected());
    // Being selected does not open the panel; on the opening page the starting gun is drawn
    // selected with its panel shut.
    EXPECT_FALSE(usp->isInfoOpen());
    tapOn(usp);
    EXPECT_TRUE(usp->isInfoOpen());
    EXPECT_TRUE(usp->getInfoButton()->isActive());
    EXPECT_EQ(shop->getGunInfoPopup(), nullptr);
    step(30);
    tapOn(usp);
    ve::RefPtr<GunInfoPopup> popup(shop->getGunInfoPopup());  // held: the test looks at it after it goes
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), ShopLayer::kGunInfoZ);
    EXPECT_EQ(popup->getName()->getString(), "USP-S");
    EXPECT_EQ(popup->getDamageField()->getTitle()->getString(), "DAMAGE");
    EXPECT_EQ(popup->getDamageField()->getValue()->getString(), "3");
    EXPECT_EQ(popup->getBulletsField()->getTitle()->getString(), "BULLETS SHOT");
    EXPECT_EQ(popup->getBulletsField()->getValue()->getString(), "1");
    tapOn(usp);  // under the popup: nothing more opens
    EXPECT_EQ(shop->getGunInfoPopup(), popup.get());
    step(30);
    tapOn(popup->getCloseButton());
    EXPECT_EQ(shop->getGunInfoPopup(), nullptr);
    // Without a parent the popup has left the scene; it can still be asked only because the test
    // holds a reference to it.
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(ShopSceneTest, TheInfoButtonOpensTheFiguresOfItsGun) {
    ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(2));
    ShopLayer* shop = openShop();
    ShopLayerCellItem* ak = gunItem(shop, SHOP_ITEM(2));
    ASSERT_NE(ak, nullptr);
    // An owned gun that is not yet selected needs one tap for both: it becomes the selected gun
    // and its panel opens. The scene's gunman changes weapon in the same tap.
    tapOn(ak);
    EXPECT_EQ(selectedGun(), SHOP_ITEM(2));
    EXPECT_TRUE(ak->isInfoOpen());
    EXPECT_FALSE(gunItem(shop, SHOP_ITEM(4))->isSelected());
    EXPECT_EQ(world()->player->weapon->item, SHOP_ITEM(2));
    step(30);
    tapOn(ak->getInfoButton());
    ASSERT_NE(shop->getGunInfoPopup(), nullptr);
    EXPECT_EQ(shop->getGunInfoPopup()->getGun(), SHOP_ITEM(2));
    EXPECT_EQ(shop->getGunInfoPopup()->getBulletsField()->getValue()->getString(), "3");
}

TEST_F(ShopSceneTest, LockedRewardGunsTellHowTheyAreEarnedAndALockedCoinGunDoesNothing) {
    // Three kinds of locked gun: number 5 is sold for coins and ignores the tap, while 3 and 16
    // are rewards and answer with a note saying how to earn them.
    ShopLayer* shop = openShop();
    ShopLayerCellItem* magnum = gunItem(shop, SHOP_ITEM(5));
    ASSERT_NE(magnum, nullptr);
    tapOn(magnum);
    EXPECT_EQ(shop->getInfoLayer(), nullptr);
    EXPECT_EQ(shop->getGunInfoPopup(), nullptr);
    EXPECT_FALSE(magnum->isSelected());
    EXPECT_FALSE(magnum->isInfoOpen());
    EXPECT_EQ(selectedGun(), SHOP_ITEM(4));

    struct Case {
        SHOP_ITEM gun;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {SHOP_ITEM(3), "DAILY\nREWARD", "COME BACK EVERY DAY\nFOR YOUR DAILY REWARD!"},
        {SHOP_ITEM(16), "BLACKLIST\nREWARD", "DEFEAT BLACKLIST BOSSES\nTO UNLOCK!"},
    };
    for (const Case& c : cases) {
        ShopLayerCellItem* item = gunItem(shop, c.gun);
        ASSERT_NE(item, nullptr) << c.gun;
        EXPECT_EQ(item->getNameLabel()->getString(), c.name);
        EXPECT_NE(item->getNameLabel()->getActionByTag(shop_look::kBlinkTag), nullptr) << "the note blinks";
        tapOn(item);
        ShopInfoLayer* info = shop->getInfoLayer();
        ASSERT_NE(info, nullptr) << c.gun;
        EXPECT_EQ(info->getText()->getString(), c.text);
        EXPECT_EQ(info->getLocalZOrder(), ShopLayer::kInfoLayerZ);
        tapOn(item);  // covered by the note: still one
        EXPECT_EQ(shop->getInfoLayer(), info);
        step(30);
        tapOn(info->getOkButton());
        // The note has to be gone before the next round, as it would cover the next gun and
        // swallow its tap.
        EXPECT_EQ(shop->getInfoLayer(), nullptr);
    }
}

TEST_F(ShopSceneTest, PagesNotSoldForCoinsShowTheSocialPanelUntilEveryRewardIsClaimed) {
    // Unclaimed comes first, because the second round marks the rewards as claimed and nothing
    // here takes that back.
    for (bool allClaimed : {false, true}) {
        SCOPED_TRACE(allClaimed ? "every reward claimed" : "rewards to claim");
        if (allClaimed) {
            // Rewards and their buttons are numbered from 1, so the loop runs up to and including
            // kButtons.
            for (int n = 1; n <= ShopSocialPanel::kButtons; ++n) SettingsLayer::set_coins_given(n);
            // A new scene drops the store left open by the first round, so that the next one is
            // built with every reward claimed.
            startScene(screens_test::kPortrait);
        }
        ShopLayer* shop = openShop();
        ASSERT_NE(shop, nullptr);
        // With everything claimed the panel is not hidden but never made, so its pointer must be
        // tested before use, as below.
        EXPECT_EQ(shop->getSocialPanel() == nullptr, allClaimed);
        for (int page : {1, 2, 5}) {
            ASSERT_TRUE(goToPage(shop, page));
            // Buttons that do not belong to a page stay in the store at scale 0. Size and activity
            // are checked apart, since a button must be both unseen and deaf to taps.
            EXPECT_EQ(shop->getBuyButton()->getScale(), 0) << page;
            EXPECT_EQ(shop->getVideoButton()->getScale(), 0) << page;
            EXPECT_FALSE(shop->getBuyButton()->isActive());
            EXPECT_FALSE(shop->getVideoButton()->isActive());
            if (ShopSocialPanel* panel = shop->getSocialPanel()) {
                EXPECT_EQ(panel->getScale(), 1) << page;
                EXPECT_TRUE(panel->getButton(1)->isActive());
            }
        }
        ASSERT_TRUE(goToPage(shop, 3));
        // Shown means buyScale(), not 1: the button is scaled to fit its share of the container.
        EXPECT_NEAR(shop->getBuyButton()->getScale(), shop->buyScale(), 1e-4f);
        if (ShopSocialPanel* panel = shop->getSocialPanel()) {
            EXPECT_EQ(panel->getScale(), 0);
            EXPECT_FALSE(panel->getButton(1)->isActive());
        }
        auto* price = dynamic_cast<ve::Label*>(
            shop->getBuyButton()->getContentSprite()->getChildByTag(PagedShopLayer::kPriceLabelTag));
        EXPECT_EQ(price->getString(), "750");
        ASSERT_TRUE(goToPage(shop, 999));
        EXPECT_EQ(shop->getBuyButton()->getScale(), 0);
        EXPECT_EQ(shop->getVideoButton()->getScale(), 0);
    }
}

TEST_F(ShopSceneTest, ASocialButtonPaysItsCoinsOnceAfterItsDelay) {
    ShopLayer* shop = openShop();
    ASSERT_TRUE(goToPage(shop, 1));
    SPButton* button = shop->getSocialPanel()->getButton(3);
    ASSERT_NE(button->getContentSprite()->getChildByTag(ShopSocialPanel::kBadgeTag), nullptr);
    tapOn(button);
    EXPECT_EQ(coins(), 0) << "the coins come after 0.4 s";
    // Half a second, past the 0.4 s after which the coins are paid.
    step(30);
    EXPECT_EQ(coins(), ShopSocialPanel::kCoins);
    EXPECT_TRUE(SettingsLayer::get_coins_given(3));
    EXPECT_EQ(button->getContentSprite()->getChildByTag(ShopSocialPanel::kBadgeTag), nullptr);
    // The reward is now marked as given, so this tap has to leave the balance as it was even after
    // the delay has passed again.
    tapOn(button);
    step(30);
    EXPECT_EQ(coins(), ShopSocialPanel::kCoins) << "a second visit pays nothing";
}

TEST_F(ShopSceneTest, PageTurnsMoveTheDotRestyleTheLampAndKeepThePriceOfCoinPages) {
    giveCoins(800);
    ShopLayer* shop = openShop();
    for (int page : {1, 2, 5, 3, 4, 6, 7, 999}) {
        ASSERT_TRUE(goToPage(shop, page));
        // The dot goes by place, not by number: page 5 is dot 3, page 3 is dot 4 and page 999 is
        // dot 8.
        const int dot = shop->indexOfPage(page);
        EXPECT_EQ(shop->getPageControl()->getIndocatorDotByIndex(dot)->getColor(), shop_look::kBlue) << page;
        step(30);
        EXPECT_EQ(world()->shop_lamp->getPage(), page == 2 ? 1 : page);
        // The cord belongs to page 0 alone, which this loop leaves out.
        EXPECT_EQ(world()->shop_lamp->getCord()->isVisible(), false) << page;
    }
    // Returns from 999, where nothing is sold, to check that the price comes back. Page 4 costs
    // 500, which the 800 coins cover.
    ASSERT_TRUE(goToPage(shop, 4));
    auto* price = dynamic_cast<ve::Label*>(
        shop->getBuyButton()->getContentSprite()->getChildByTag(PagedShopLayer::kPriceLabelTag));
    EXPECT_EQ(price->getString(), "500");
    EXPECT_TRUE(shop->getBuyButton()->isActive());
}

TEST_F(ShopSceneTest, ATapAboveTheStoreAndTheBackKeyCloseItLayerByLayer) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    // The back key closes the figures first, then the store.
    tapOn(gunItem(shop, SHOP_ITEM(4)));
    step(20);
    tapOn(gunItem(shop, SHOP_ITEM(4)));
    ASSERT_NE(shop->getGunInfoPopup(), nullptr);
    events()->dispatchKey(ve::KeyCode::Back);
    EXPECT_EQ(shop->getGunInfoPopup(), nullptr);
    EXPECT_EQ(mainScene()->shopLayer(), shop);
    // The back key removes the store at once, unlike a tap above the pages, which closes it after
    // a delay. The old shop pointer is dead from here until the store is opened again.
    events()->dispatchKey(ve::KeyCode::Back);
    EXPECT_EQ(mainScene()->shopLayer(), nullptr);
    EXPECT_EQ(mainScene()->exitLayer(), nullptr) << "the back key closed the store only";
    step(60);
    EXPECT_NEAR(mainScene()->getPositionY(), 0, 0.5f);
    EXPECT_NEAR(world()->getScale(), 1, 1e-3f);
    EXPECT_EQ(world()->shop_lamp, nullptr);

    // A tap high above the pages goes back after 0.1 s; the pages themselves do not.
    shop = openShop();
    const SPCollectionView* view = shop->getCollectionView();
    // Measured from the strip's middle, half its height is its top edge. For a strip 360 high that
    // is 180 points up, and the tap that closes, at 0.6, is 216 up.
    tap(ve::Vec2(20, view->getPositionY() + 0.5f * view->getContentSize().height));
    // Ten frames are longer than the 0.1 s a closing store waits, so a close wrongly begun would
    // show by now.
    step(10);
    EXPECT_EQ(mainScene()->shopLayer(), shop) << "just above the pages is not far enough";
    tap(ve::Vec2(20, view->getPositionY() + 0.6f * view->getContentSize().height));
    EXPECT_TRUE(shop->isClosing());
    EXPECT_EQ(mainScene()->shopLayer(), shop);
    // 0.1 s is six frames; the seventh makes sure the wait is over.
    step(7);
    EXPECT_EQ(mainScene()->shopLayer(), nullptr);
}

TEST_F(ShopSceneTest, OnlyWhatReachesTheScreenIsDrawn) {
    ShopLayer* shop = openShop();
    auto shownItems = [](ShopLayerCell* cell) {
        int n = 0;
        // isVisible() counts as 0 or 1. It is the item's own flag, which says nothing of its cell,
        // so the cells' visibility is checked separately.
        for (const auto& item : cell->getItemSprites()) n += item->isVisible();
        return n;
    };
    // On page 0 the next page peeks in with its first column; the others are away.
    EXPECT_EQ(shownItems(shop->get_cell(0)), 9);
    ASSERT_TRUE(shop->get_cell(1)->isVisible());
    // Three items are one column of the 3 × 3 grid.
    EXPECT_EQ(shownItems(shop->get_cell(1)), 3);
    for (int page : {2, 5, 3, 4, 6, 7, 999}) EXPECT_FALSE(shop->get_cell(page)->isVisible()) << page;
    ASSERT_TRUE(goToPage(shop, 5));
    EXPECT_EQ(shownItems(shop->get_cell(5)), 9);
    EXPECT_FALSE(shop->get_cell(0)->isVisible());
    // The neighbours of page 5 are 2 and 3, by the order of the strip, not 4 and 6. Each side
    // shows one column.
    EXPECT_EQ(shownItems(shop->get_cell(2)), 3);
    EXPECT_EQ(shownItems(shop->get_cell(3)), 3);
}

TEST_F(ShopSceneTest, TheLampIsMadeOnceGoesOnceAndShowsPagesOneAndTwoAlike) {
    Gameplayb2d* g = world();
    g->remove_shop_lamp();  // none yet: nothing happens
    EXPECT_EQ(g->shop_lamp, nullptr);
    // Counts the lamps among the world's children, so it also finds one that shop_lamp no longer
    // points to.
    auto lamps = [g] {
        int n = 0;
        for (ve::Node* child : g->getChildren()) n += dynamic_cast<ShopLamp*>(child) != nullptr;
        return n;
    };
    g->add_shop_lamp();
    ShopLamp* lamp = g->shop_lamp.get();
    // Adding a second time must keep the lamp that hangs there: the same pointer, and still one
    // child.
    g->add_shop_lamp();
    EXPECT_EQ(g->shop_lamp.get(), lamp);
    EXPECT_EQ(lamps(), 1);
    EXPECT_EQ(lamp->getLocalZOrder(), Gameplayb2d::kShopLampZ);
    // Checked before any frame is stepped: the lamp is made at its hidden place and only then
    // moves into view.
    app_test::expectNear(lamp->getPosition(), lamp->getHiddenPlace());
    step(60);
    app_test::expectNear(lamp->getPosition(), lamp->getShownPlace(), 0.5f);

    struct Case {
        int asked, shown;
    };
    // Page 2 borrows the lamp of page 1, and numbers that are no page (12 and -3) fall back to
    // page 0. The lamp's page is read straight after the call, with no frame between.
    for (const Case c : {Case{2, 1}, Case{1, 1}, Case{0, 0}, Case{999, 999}, Case{12, 0}, Case{-3, 0}, Case{7, 7}}) {
        g->refresh_lamp(SHOP_PAGE_TYPE(c.asked), false);
        EXPECT_EQ(lamp->getPage(), c.shown) << "asked " << c.asked;
        EXPECT_STREQ(ShopLamp::styleName(lamp->getPage()), ShopLamp::styleName(c.shown));
    }
    // The last case left the lamp on page 7, so it is put back to page 0 before the cord and beam
    // are checked.
    g->refresh_lamp(SHOP_PAGE_TYPE(0), false);
    EXPECT_TRUE(lamp->getCord()->isVisible()) << "page 0 hangs on a cord";
    EXPECT_EQ(lamp->getBeam()->getColor(), ve::Color3B(255, 241, 178));

    // The world lets go of its pointer at once, while the lamp stays a child until it has risen
    // out of view. The local lamp pointer must not be used once the frames below have run.
    g->remove_shop_lamp();
    EXPECT_EQ(g->shop_lamp, nullptr);
    EXPECT_EQ(lamps(), 1) << "it rises away first";
    step(40);
    EXPECT_EQ(lamps(), 0);
    // Removing a lamp that is already gone must do nothing, as it did before the first one was
    // made.
    g->remove_shop_lamp();
}

} // namespace
} // namespace shop_test

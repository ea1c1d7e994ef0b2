// Shopping through the menu with taps alone, then playing: a gun bought in
// the store is the gun of the next run, its picture in the gunman's hand and
// its bullets in the air; an outfit bought on the outfits screen is what the
// gunman wears in the next run.
#include "combat/Shot.h"
#include "scenes/shop/OutfitsLayer.h"
#include "scenes/shop/ShopLayer.h"
#include "e2e/e2e_fixture.h"

namespace e2e {
namespace {

constexpr int kShopFrames = 3 * kFramesPerSecond;      // open and settled
constexpr int kPurchaseFrames = 10 * kFramesPerSecond;  // a roulette and a put-on
constexpr int kRunFrames = 60 * kFramesPerSecond;

class ShopRun : public RunTest {
protected:
    static bool touchesOn() { return director()->getEventDispatcher()->isEnabled(); }

    // A finger across the pages of `screen`, to the next page.
    static void swipeToNextPage(PagedShopLayer* screen) {
        SPCollectionView* view = screen->getCollectionView();
        Bot::swipeAt(view->getParent()->convertToWorldSpace(view->getPosition()),
                     ve::Vec2(-0.36f * view->getContentSize().width, 0));
        frames(kFramesPerSecond);
    }

    // Leaves the screen by its back button, then lets the bot start a run.
    void closeAndPlay(GameLayer* screen) {
        tapButton(screen->getBackButton());
        frames(kFramesPerSecond);
        bot.attach();
        ASSERT_TRUE(until([&] { return run() && run()->started(); }, kRunFrames)) << "no run after shopping";
    }
};

TEST_F(ShopRun, AGunBoughtInTheStoreIsTheGunOfTheNextRun) {
    launchToMenu([] { Game::addCoins(300); });
    GameScene* scene = run();
    tapButton(scene->hud()->getShopButton());
    ShopLayer* shop = scene->shopLayer();
    ASSERT_NE(shop, nullptr) << "the shop button opened nothing";
    frames(kShopFrames);
    ASSERT_TRUE(shop->getBuyButton()->isActive());
    tapButton(shop->getBuyButton());
    ASSERT_TRUE(until([&] { return !shop->isUnlocking() && touchesOn(); }, kPurchaseFrames));
    const SHOP_ITEM gun = ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS);
    EXPECT_TRUE(gun == SHOP_ITEM(10) || gun == SHOP_ITEM(17)) << gun;
    EXPECT_EQ(Game::getCoins(), 50);

    closeAndPlay(shop);
    EXPECT_EQ(scene->shopLayer(), nullptr);
    Player* gunman = player();
    ASSERT_NE(gunman, nullptr);
    ASSERT_NE(gunman->weapon, nullptr);
    EXPECT_EQ(gunman->weapon->item, gun);
    ASSERT_NE(gunman->weapon->gun_sprite->getTexture(), nullptr);
    EXPECT_EQ(gunman->weapon->gun_sprite->getTexture()->getPath(), Shop::getItemImgPath(gun));
    ASSERT_TRUE(until([&] { return !gameplay()->player_shots.empty(); }, kRunFrames)) << "the bot never fired";
    for (const auto& shot : gameplay()->player_shots) EXPECT_EQ(shot->getWeapon_type(), gun);
}

TEST_F(ShopRun, AnOutfitBoughtOnTheOutfitsScreenIsWornInTheNextRun) {
    launchToMenu([] {
        // A player with six guns (page 3 of the outfits is open) and 600 coins.
        for (int gun : {1, 2, 5, 9, 10}) ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(gun));
        Game::addCoins(600);
    });
    GameScene* scene = run();
    tapButton(scene->hud()->getOutfitsButton());
    OutfitsLayer* outfits = scene->outfitsLayer();
    ASSERT_NE(outfits, nullptr) << "the outfits button opened nothing";
    frames(kShopFrames);
    for (int tries = 0; tries < 4 && outfits->getCurrentPage() != 3; ++tries) swipeToNextPage(outfits);
    ASSERT_EQ(outfits->getCurrentPage(), 3);
    ASSERT_TRUE(outfits->getBuyButton()->isActive());
    tapButton(outfits->getBuyButton());
    ASSERT_TRUE(until([&] { return !outfits->isUnlocking() && touchesOn(); }, kPurchaseFrames));
    const SHOP_ITEM outfit = ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS);
    EXPECT_EQ(Shop::getItemPage(outfit), 3) << outfit;
    EXPECT_EQ(Game::getCoins(), 100);

    closeAndPlay(outfits);
    Player* gunman = player();
    ASSERT_NE(gunman, nullptr);
    ASSERT_NE(gunman->outfit_torso_sprite, nullptr);
    EXPECT_EQ(gunman->outfit_torso_sprite->getTexture()->getPath(), Shop::getOutfitTorsoImgPath(outfit));
}

} // namespace
} // namespace e2e

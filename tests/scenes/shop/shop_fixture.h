#pragma once
// Shared by the shop screens' tests: the screen tests' fresh process state
// (empty writable folder and store, a fresh shop record, the generated pack,
// silent audio) with the real main scene running on the menu, so that a shop
// is opened, browsed and closed the way a player does it: taps on the HUD's
// buttons, swipes over the pages, taps on the items, frames of the fixed clock.
#include <functional>
#include <string>

#include "../screens_fixture.h"
#include "../../widgets/widget_finger.h"
#include "core/Game.h"
#include "engine/base/EventDispatcher.h"
#include "gameplay/Gameplayb2d.h"
#include "progression/ShopManager.h"
#include "scenes/GameScene.h"
#include "scenes/HudLayer.h"
#include "scenes/shop/PagedShopLayer.h"
#include "scenes/shop/OutfitsLayer.h"
#include "scenes/shop/ShopLayer.h"

namespace shop_test {

constexpr int kFramesPerSecond = 60;
// Generous bounds on what a test waits for.
constexpr int kOpenFrames = 2 * kFramesPerSecond;
constexpr int kRouletteFrames = 10 * kFramesPerSecond;
constexpr int kPageFrames = 2 * kFramesPerSecond;
// The items' pop-in has ended by then (0.3 s + 0.3 s + 8 × 0.06 s + 0.5 s).
constexpr int kSettleFrames = 2 * kFramesPerSecond;

class ShopSceneTest : public screens_test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Game::getInstance()->setDidShowLoading(true);
        startScene(screens_test::kPortrait);
    }

    void TearDown() override {
        events()->setEnabled(true);
        ScreenTest::TearDown();
    }

    // A fresh main scene on the menu, on a window of `size`.
    void startScene(ve::Size size) {
        director()->end();
        director()->setFrameSize(size);
        director()->runWithScene(GameScene::createScene());
        step();
    }

    static GameScene* mainScene() { return GameScene::find(director()->getRunningScene()); }
    static Gameplayb2d* world() { return mainScene() ? mainScene()->gameplay() : nullptr; }

    // Frames until `done` holds (checked before each); false after `limit`.
    static bool until(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    // The HUD's shop button tapped, and frames until the store has opened.
    ShopLayer* openShop() {
        tapOn(mainScene()->hud()->getShopButton());
        ShopLayer* shop = mainScene()->shopLayer();
        if (!shop) return nullptr;
        until([&] { return shop->isOpened(); }, kOpenFrames);
        step(kSettleFrames);
        return shop;
    }

    // The HUD's outfits button tapped, and frames until the screen has opened.
    OutfitsLayer* openOutfits() {
        tapOn(mainScene()->hud()->getOutfitsButton());
        OutfitsLayer* outfits = mainScene()->outfitsLayer();
        if (!outfits) return nullptr;
        until([&] { return outfits->isOpened(); }, kOpenFrames);
        step(kSettleFrames);
        return outfits;
    }
    // Outfit j of `page`, after swiping there.
    static OutfitsLayerCellItem* outfitAt(OutfitsLayer* outfits, int page, int j) {
        if (!goToPage(outfits, page)) return nullptr;
        OutfitsLayerCell* cell = outfits->get_cell(page);
        return cell ? cell->itemAt(j) : nullptr;
    }
    static OutfitsLayerCellItem* outfitItem(OutfitsLayer* outfits, SHOP_ITEM outfit) {
        for (int page : OutfitsLayer::pageOrder()) {
            const std::vector<SHOP_ITEM> all = Shop::get_outfits(OUTFITS_PAGE_TYPE(page));
            for (int j = 0; j < int(all.size()); ++j)
                if (all[j] == outfit) return outfitAt(outfits, page, j);
        }
        return nullptr;
    }
    static SHOP_ITEM wornOutfit() { return ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS); }
    // Owns `count` guns in all (the starting one included).
    static void ownGuns(int count) {
        const auto& all = Shop::get_guns();
        for (int i = 0; int(ShopManager::getInstance()->get_items_purchased(SHOP_ITEMS_CATEGORY_GUNS).size()) < count; ++i)
            ShopManager::getInstance()->set_item_purchase(all[i]);
    }

    // Item j of `page`, after swiping there.
    static ShopLayerCellItem* gunAt(ShopLayer* shop, int page, int j) {
        if (!goToPage(shop, page)) return nullptr;
        ShopLayerCell* cell = shop->get_cell(page);
        return cell ? cell->itemAt(j) : nullptr;
    }
    // The item showing `gun` on its page, after swiping there.
    static ShopLayerCellItem* gunItem(ShopLayer* shop, SHOP_ITEM gun) {
        const int page = Shop::getItemPage(gun);
        const std::vector<SHOP_ITEM> guns = Shop::get_guns(SHOP_PAGE_TYPE(page));
        for (int j = 0; j < int(guns.size()); ++j)
            if (guns[j] == gun) return gunAt(shop, page, j);
        return nullptr;
    }
    static bool touchesOn() { return events()->isEnabled(); }
    static int coins() { return Game::getCoins(); }
    static bool owned(SHOP_ITEM item) { return ShopManager::getInstance()->is_item_purchased(item); }
    static SHOP_ITEM selectedGun() { return ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS); }

    // A finger swipe across the pages, to the left (`forward`) or right, and
    // frames until the page has settled.
    static void swipe(PagedShopLayer* screen, bool forward) {
        SPCollectionView* view = screen->getCollectionView();
        const ve::Vec2 middle = view->getParent()->convertToWorldSpace(view->getPosition());
        const float reach = 0.35f * view->getContentSize().width * (forward ? -1 : 1);
        widget_test::Finger finger;
        finger.press(middle);
        finger.drag(ve::Vec2(reach, 0), 6, 1);
        finger.lift();
        until([&] { return view->getNextPage() == nullptr && !view->getIsTouching(); }, kPageFrames);
        step(5);
    }

    // Swipes until `page` is the page on screen; false when it never came.
    static bool goToPage(PagedShopLayer* screen, int page) {
        const int target = screen->indexOfPage(page);
        for (int tries = 0; tries < 12 && screen->getCurrentPage() != page; ++tries)
            swipe(screen, screen->indexOfPage(screen->getCurrentPage()) < target);
        return screen->getCurrentPage() == page;
    }

    static void giveCoins(int coins) { Game::addCoins(coins - Game::getCoins()); }
};

} // namespace shop_test

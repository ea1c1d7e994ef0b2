// A picture of every page of both shops over the real world, and of the
// moments between pages: the gun's figures, a note, a roulette under way, a
// locked and an opened outfits page, the mission note and the put-on
// animation. Saved beside the build ("screens/shop_*.png", "screens/outfits_*.png")
// for a person to look at; each picture is checked by hiding the part it is
// about and seeing the picture change where that part is drawn.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/SdlRenderer.h"
#include "progression/Missions.h"
#include "shop_fixture.h"

namespace shop_test {
namespace {

class ShopPictures : public ShopSceneTest {
protected:
    // The share of the pixels inside `node`'s box that change when it is
    // hidden; saves the picture with it shown as "<name>.png".
    float shownShare(const std::string& name, ve::Node* node) {
        std::unique_ptr<ve::SurfaceRenderer> shown = render(name);
        const bool wasVisible = node->isVisible();
        node->setVisible(false);
        std::unique_ptr<ve::SurfaceRenderer> hidden = render();
        node->setVisible(wasVisible);
        if (!shown || !hidden) return 0;
        const ve::Rect box = node->getBoundingBox();
        const ve::Vec2 low = node->getParent()->convertToWorldSpace(box.origin);
        const ve::Vec2 high = node->getParent()->convertToWorldSpace(ve::Vec2(box.getMaxX(), box.getMaxY()));
        int changed = 0, all = 0;
        for (int y = int(std::max(0.0f, low.y)); y < int(std::min<float>(high.y, shown->getPixelsHigh())); y += 2)
            for (int x = int(std::max(0.0f, low.x)); x < int(std::min<float>(high.x, shown->getPixelsWide())); x += 2) {
                const ve::Color4B a = pixelAt(*shown, ve::Vec2(float(x), float(y)));
                const ve::Color4B b = pixelAt(*hidden, ve::Vec2(float(x), float(y)));
                changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
                ++all;
            }
        return all ? float(changed) / float(all) : 0;
    }
};

// Enough is drawn where the part stands to be seen.
constexpr float kSeen = 0.05f;

TEST_F(ShopPictures, EveryPageOfTheGunStore) {
    ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(2));
    ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(33));
    giveCoins(800);
    startScene(screens_test::kPortrait);  // the counter shows them
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    for (int page : ShopLayer::pageOrder()) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(goToPage(shop, page));
        step(60);  // the lamp has switched
        ShopLayerCell* cell = shop->get_cell(page);
        ve::Node* probe = page == 999 ? static_cast<ve::Node*>(cell) : cell->itemAt(4);
        EXPECT_GT(shownShare("shop_page_" + std::to_string(page), probe), kSeen);
    }
    ShopLayerCellItem* ak = gunItem(shop, SHOP_ITEM(2));
    tapOn(ak);
    step(30);
    EXPECT_GT(shownShare("shop_selected_panel", ak->getInfoPanel()), kSeen);
    tapOn(ak);
    step(40);
    ASSERT_NE(shop->getGunInfoPopup(), nullptr);
    EXPECT_GT(shownShare("shop_gun_info", shop->getGunInfoPopup()->getPopup()), kSeen);
    tapOn(shop->getGunInfoPopup()->getCloseButton());
    tapOn(gunItem(shop, SHOP_ITEM(3)));
    step(30);
    ASSERT_NE(shop->getInfoLayer(), nullptr);
    EXPECT_GT(shownShare("shop_daily_note", shop->getInfoLayer()->getPopup()), kSeen);
    tapOn(shop->getInfoLayer()->getOkButton());
    ASSERT_TRUE(goToPage(shop, 0));
    tapOn(shop->getBuyButton());
    step(100);
    const int flashes = shop->getRouletteFlashes();
    ASSERT_TRUE(until([&] { return shop->getRouletteFlashes() > flashes; }, 60));
    step(4);  // the flash at its brightest
    ASSERT_TRUE(shop->isUnlocking());
    EXPECT_GT(shownShare("shop_roulette", shop->get_cell(0)), kSeen);
}

TEST_F(ShopPictures, EveryPageOfTheOutfits) {
    Missions::set_mission_target_completion(MISSION(2), 100);  // one outfit to claim
    Missions::set_mission_target_completion(MISSION(11), 1200);
    ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(10003));
    OutfitsLayer* outfits = openOutfits();
    ASSERT_NE(outfits, nullptr);
    for (int page : OutfitsLayer::pageOrder()) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(goToPage(outfits, page));
        step(40);
        OutfitsLayerCell* cell = outfits->get_cell(page);
        ve::Node* probe = cell->isLocked() ? static_cast<ve::Node*>(cell->getLockedLayer())
                          : page == 999    ? static_cast<ve::Node*>(cell)
                                           : cell->itemAt(4);
        EXPECT_GT(shownShare("outfits_page_" + std::to_string(page), probe), kSeen);
    }
    // Page 3 opened by six guns.
    ownGuns(6);
    startScene(screens_test::kPortrait);
    outfits = openOutfits();
    ASSERT_TRUE(goToPage(outfits, 3));
    step(40);
    ASSERT_FALSE(outfits->get_cell(3)->isLocked());
    EXPECT_GT(shownShare("outfits_page_3_open", outfits->get_cell(3)->itemAt(4)), kSeen);
    // The mission note of an outfit not yet earned.
    OutfitsLayerCellItem* sniper = outfitItem(outfits, SHOP_ITEM(10008));
    tapOn(sniper);
    step(20);
    tapOn(sniper);
    step(30);
    ASSERT_NE(outfits->getMissionInfoLayer(), nullptr);
    EXPECT_GT(shownShare("outfits_mission_note", outfits->getMissionInfoLayer()->getPopup()), kSeen);
    tapOn(outfits->getMissionInfoLayer()->getCloseButton());
    // Claiming the done one: the put-on animation in the world.
    tapOn(outfitItem(outfits, SHOP_ITEM(10012)));
    step(24);
    ASSERT_TRUE(world()->putting_on_outfit());
    EXPECT_GT(shownShare("outfits_put_on", world()->put_on.get()), kSeen);
    ASSERT_TRUE(until([&] { return touchesOn(); }, 180));
}

} // namespace
} // namespace shop_test

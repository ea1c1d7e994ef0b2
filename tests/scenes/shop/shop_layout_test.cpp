// The weapon shop laid out by numbers, at the window's 450 × 800 and in a
// 3:4 window: the square strip of pages, the 3 × 3 grid, the slot and gun
// picture shares, the info panel, and the two bottom buttons side by side.
#include "shop_fixture.h"

namespace shop_test {
namespace {

class ShopLayout : public ShopSceneTest, public ::testing::WithParamInterface<ve::Size> {};

// A node's box in world points.
ve::Rect worldBox(const ve::Node* node) {
    const ve::Rect box = node->getBoundingBox();
    const ve::Node* parent = node->getParent();
    const ve::Vec2 low = parent->convertToWorldSpace(box.origin);
    const ve::Vec2 high = parent->convertToWorldSpace(ve::Vec2(box.getMaxX(), box.getMaxY()));
    return ve::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

TEST_P(ShopLayout, EverythingSitsAtItsShareOfTheContainer) {
    const ve::Size screen = GetParam();
    startScene(screen);
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    const ContainerLayout l = shop->layout();
    const float cw = l.cw(), ch = l.ch();
    EXPECT_NEAR(cw, std::min(screen.width, 0.5625f * screen.height), 1e-3f);

    // The strip: a square 0.8 cw wide, 0.015 ch below the middle.
    SPCollectionView* view = shop->getCollectionView();
    screens_test::expectRectNear(worldBox(view), ve::Rect(0.5f * screen.width - 0.4f * cw,
                                                           0.5f * screen.height - 0.015f * ch - 0.4f * cw, 0.8f * cw,
                                                           0.8f * cw),
                                 0.01f);
    // Black bars beside a container narrower than the screen.
    const float bar = 0.5f * (screen.width - cw);
    if (bar > 0) {
        ASSERT_NE(shop->getSideBar(0), nullptr);
        screens_test::expectRectNear(worldBox(shop->getSideBar(0)), ve::Rect(0, 0, bar, screen.height), 0.01f);
        screens_test::expectRectNear(worldBox(shop->getSideBar(1)),
                                     ve::Rect(screen.width - bar, 0, bar, screen.height), 0.01f);
    } else {
        EXPECT_EQ(shop->getSideBar(0), nullptr);
    }

    // The grid: squares a third of the page, items 0.9 of a square, row by row from the top left.
    ShopLayerCell* cell = shop->get_cell(0);
    const ve::Rect page = worldBox(cell);
    const float square = page.size.width / 3;
    EXPECT_NEAR(page.size.width, 0.8f * cw, 0.01f);
    const std::vector<SHOP_ITEM> guns = Shop::get_guns(SHOP_PAGE_TYPE(0));
    for (int j = 0; j < 9; ++j) {
        SCOPED_TRACE(j);
        ShopLayerCellItem* item = cell->itemAt(j);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getShopItem(), guns[j]);
        const ve::Rect box = worldBox(item);
        EXPECT_NEAR(box.size.width, 0.9f * square, 0.01f);
        EXPECT_NEAR(box.size.height, 0.9f * square, 0.01f);
        EXPECT_NEAR(box.getMidX(), page.getMinX() + (j % 3 + 0.5f) * square, 0.01f);
        EXPECT_NEAR(box.getMidY(), page.getMaxY() - (j / 3 + 0.5f) * square, 0.01f);
        // The slot 0.85 of the item, the frame as wide, the gun its table share of the slot.
        const float slot = worldBox(item->getSlot()).size.width;
        EXPECT_NEAR(slot, 0.85f * box.size.width, 0.01f);
        EXPECT_NEAR(worldBox(item->getFrame()).size.width, slot, 0.01f);
        ve::Sprite* gun = item->getGunPicture();
        EXPECT_NEAR(gun->getContentSize().width * gun->getScaleX(), ShopLayerCellItem::gunWidthShare(guns[j]) * slot,
                    0.01f);
        EXPECT_EQ(gun->getRotation(), 90);
        const ve::Vec2 gunAt = item->convertToWorldSpace(gun->getPosition());
        EXPECT_NEAR(gunAt.y, worldBox(item->getSlot()).getMinY() + 0.35f * slot, 0.01f);
    }
    // The info panel comes out 1.16 of the item wide.
    ShopLayerCellItem* usp = cell->itemAt(0);
    usp->openInfo();
    step(30);
    EXPECT_NEAR(worldBox(usp->getInfoPanel()).size.width, 1.16f * worldBox(usp).size.width, 0.01f);

    // The bottom: the buy button half the container wide, the video button a
    // quarter, side by side 0.05 cw apart on one row, the pair centred.
    step(20);
    const ve::Rect buy = worldBox(shop->getBuyButton()->getContentSprite());
    const ve::Rect video = worldBox(shop->getVideoButton()->getContentSprite());
    EXPECT_NEAR(shop->getBuyButton()->getBoundingBox().size.width, 0.5f * cw, 0.01f);
    EXPECT_NEAR(shop->getVideoButton()->getBoundingBox().size.width, 0.25f * cw, 0.01f);
    EXPECT_NEAR(buy.size.width, 0.5f * cw, 0.01f);
    EXPECT_NEAR(video.size.width, 0.25f * cw, 0.01f);
    EXPECT_NEAR(video.getMinX() - buy.getMaxX(), 0.05f * cw, 0.01f);
    EXPECT_NEAR(buy.getMidY(), video.getMidY(), 0.01f);
    EXPECT_NEAR(0.5f * (buy.getMinX() + video.getMaxX()), 0.5f * screen.width, 0.01f);
    EXPECT_LT(buy.getMaxY(), worldBox(shop->getPageControl()).getMinY()) << "under the dots";
    EXPECT_LT(worldBox(shop->getPageControl()).getMaxY(), worldBox(view).getMinY()) << "dots under the pages";
    EXPECT_GT(buy.getMinY(), 0.5f * screen.height - 0.5f * ch) << "inside the container";
    render("shop_layout_" + std::to_string(int(screen.width)) + "x" + std::to_string(int(screen.height)));
}

INSTANTIATE_TEST_SUITE_P(Windows, ShopLayout, ::testing::Values(screens_test::kPortrait, screens_test::kThreeByFour));

TEST(ShopGunWidths, TheTableGivesEachGunItsShareOfTheSlot) {
    struct Case {
        int gun;
        float share;
    };
    for (const Case c : {Case{1, 0.32f}, Case{4, 0.26f}, Case{26, 0.12f}, Case{37, 0.35f}, Case{64, 0.14f},
                         Case{72, 0.315f}, Case{0, 0.5f}, Case{73, 0.5f}, Case{10000, 0.5f}})
        EXPECT_FLOAT_EQ(ShopLayerCellItem::gunWidthShare(SHOP_ITEM(c.gun)), c.share) << "gun " << c.gun;
}

} // namespace
} // namespace shop_test

/*
 * Turns a page's entries into grid items: item j is created by makeItem() and filled from entry j.
 */
#include "scenes/shop/ShopLayerCell.h"

#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"

namespace {
constexpr float kComingSoonHeight = 0.96f;  // of the cell's height
}

ShopLayerCell* ShopLayerCell::create(int page) {
    auto* cell = ve::createObject<ShopLayerCell>();
    if (cell) cell->setPage(page);
    return cell;
}

ShopCellItemBase* ShopLayerCell::makeItem(int j, float side) { return ShopLayerCellItem::create(side); }

// The cast holds because makeItem() creates this type. setItem() must come before updateContent(),
// which draws from the entry and page it stores.
void ShopLayerCell::fillItem(ShopCellItemBase* item, int j) {
    auto* gun = static_cast<ShopLayerCellItem*>(item);
    gun->setItem(entries_[j], getPage());
    gun->updateContent();
}

ve::Node* ShopLayerCell::makeComingSoon() {
    ve::Sprite* picture = screen_parts::picture("shop/scifi.png");
    ContainerLayout::scaleToHeight(picture, kComingSoonHeight * getContentSize().height);
    picture->setPosition(ContainerLayout::inside(this, 0.5f, 0.5f));
    return picture;
}

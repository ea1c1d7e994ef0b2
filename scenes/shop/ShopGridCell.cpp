/*
 * Lays out a page's items in the grid and pops them in, while the derived cell supplies the count,
 * the items and their contents. registerSprite must be set before updateContent runs; onItemInfo
 * is looked up at each tap.
 */
#include "scenes/shop/ShopGridCell.h"

#include "scenes/shop/ShopLook.h"

namespace {
constexpr float kPopSeconds = 0.5f, kPopPeriod = 0.7f;
constexpr float kPopDelay = 0.3f, kPopStagger = 0.06f;
} // namespace

// The y axis points up, so rows count down from the top: in a 300 × 300 cell, item 5 (row 1,
// column 2) sits at (250, 150).
ve::Vec2 ShopGridCell::itemCentre(int j) const {
    const float side = squareSide();
    const int row = j / kColumns, column = j % kColumns;
    return {(column + 0.5f) * side, getContentSize().height - (row + 0.5f) * side};
}

void ShopGridCell::updateContent() {
    SPCollectionViewCell::updateContent();
    if (page_ == kComingSoonPage) {
        if (!comingSoon_) {
            comingSoon_ = makeComingSoon();
            if (comingSoon_) addChild(comingSoon_.get());
        }
        return;
    }
    const int count = itemCount();
    const float side = kItemShare * squareSide();
    // Makes only the items still lacking; later calls refill the existing ones.
    while (int(items_.size()) < count) {
        ShopCellItemBase* item = makeItem(int(items_.size()), side);
        if (!item) break;
        item->onInfo = [this, item] {
            if (onItemInfo) onItemInfo(item->getShopItem());
        };
        addChild(item, ShopCellItemBase::kPlainZ);
        items_.emplace_back(item);
    }
    for (int j = 0; j < int(items_.size()); ++j) {
        ShopCellItemBase* item = items_[j].get();
        item->setPosition(itemCentre(j));
        fillItem(item, j);
        // Ends an earlier pop before the new one; item 8 waits 0.3 + 8 × 0.06 = 0.78 s.
        item->stopAllActions();
        shop_look::popIn(item, 1, kPopSeconds, kPopPeriod, kPopDelay + kPopStagger * float(j));
        if (registerSprite) registerSprite(item);
    }
    afterLayout();
}

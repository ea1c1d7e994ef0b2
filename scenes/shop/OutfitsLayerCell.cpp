/*
 * Fills one page of the outfits screen and decides whether a lock cover lies over it. Entries
 * stored by setItems are joined with the purchase state in fillItem, one item per entry, and then
 * drawn. After each layout the lock is worked out afresh, so a page that has met its requirement
 * loses its cover at the next fill. The cover is held by a reference here as well as by the scene,
 * and the same one is redrawn while the page stays locked.
 */
#include "scenes/shop/OutfitsLayerCell.h"

#include "engine/actions/Actions.h"
#include "progression/ShopManager.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"

namespace {
constexpr float kComingSoonHeight = 0.96f;  // of the cell's height
// Shares of the coming-soon popup's height.
const ve::Vec2 kBeamsPlace(0.5f, 0.6f), kCatPlace(0.5f, 0.58f);
constexpr float kBeamsHeight = 0.65f, kCatHeight = 0.3f;
constexpr float kBeamsTurn = 20, kBeamsTurnSeconds = 0.2f;
constexpr int kBeamsZ = 4, kCatZ = 5;
constexpr float kLockedWidth = 0.98f;  // of the cell's width
} // namespace

OutfitsLayerCell* OutfitsLayerCell::create(int page) {
    auto* cell = ve::createObject<OutfitsLayerCell>();
    if (cell) cell->setPage(page);
    return cell;
}

ShopCellItemBase* OutfitsLayerCell::makeItem(int j, float side) { return OutfitsLayerCellItem::create(side); }

void OutfitsLayerCell::fillItem(ShopCellItemBase* item, int j) {
    // updateContent comes last because it draws from the entry, page and purchase flag set just
    // before it; a reused item would otherwise show its previous outfit.
    auto* outfit = static_cast<OutfitsLayerCellItem*>(item);
    outfit->setItem(entries_[j], getPage());
    outfit->setIsPurchased(ShopManager::getInstance()->is_item_purchased(entries_[j].outfit));
    outfit->updateContent();
}

ve::Node* OutfitsLayerCell::makeComingSoon() {
    ve::Sprite* popup = screen_parts::picture("outfits_shop/popup.png");
    ContainerLayout::scaleToHeight(popup, kComingSoonHeight * getContentSize().height);
    popup->setPosition(ContainerLayout::inside(this, 0.5f, 0.5f));
    // The popup's own unscaled height: children live in its coordinates and get its scale on top.
    // At 500 points the beams are 325 high and the cat 150.
    const float height = popup->getContentSize().height;
    ve::Sprite* beams = screen_parts::picture("outfits_shop/beams.png");
    ContainerLayout::scaleToHeight(beams, kBeamsHeight * height);
    beams->setPosition(ContainerLayout::inside(popup, kBeamsPlace.x, kBeamsPlace.y));
    // 20 degrees in 0.2 s is 100 degrees a second, a full turn in 3.6 s.
    beams->runAction(ve::RepeatForever::create(ve::RotateBy::create(kBeamsTurnSeconds, kBeamsTurn)));
    popup->addChild(beams, kBeamsZ);
    ve::Sprite* cat = screen_parts::picture("outfits_shop/cat.png");
    ContainerLayout::scaleToHeight(cat, kCatHeight * height);
    cat->setPosition(ContainerLayout::inside(popup, kCatPlace.x, kCatPlace.y));
    popup->addChild(cat, kCatZ);
    return popup;
}

void OutfitsLayerCell::afterLayout() {
    const OutfitsPageLock lock = OutfitsLockedLayer::lockOf(getPage());
    if (!lock.locked) {
        // Detached before the reference is dropped; a null locked_ is also what isLocked reports
        // as open.
        if (locked_) locked_->removeFromParent();
        locked_.reset();
        return;
    }
    if (!locked_) {
        const ve::Size size = getContentSize();
        locked_ = OutfitsLockedLayer::create(ve::Size(kLockedWidth * size.width, size.height));
        if (!locked_) return;
        locked_->setPosition(ContainerLayout::inside(this, 0.5f, 0.5f));
        addChild(locked_.get(), kLockedZ);
    }
    // Redrawn on each fill, also for a cover kept from before, since the count or the page may
    // have changed.
    locked_->prepare(getPage());
}

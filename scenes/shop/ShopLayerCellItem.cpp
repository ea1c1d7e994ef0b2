/*
 * Draws one gun slot from three things: the entry, its page, and the selected and purchased flags
 * held by the base class. setItem() only stores them, and updateContent() then repaints the whole
 * slot, so it has to follow any change of state.
 */
#include "scenes/shop/ShopLayerCellItem.h"

#include <algorithm>

#include "combat/BlackList.h"
#include "progression/Shop.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"
#include "scenes/shop/ShopLook.h"

namespace {

const ShopCellItemBase::Pictures kPictures{"shop/shop_slot1.png", "shop/shop_slot2.png", "shop/shop_slot_3.png",
                                           "shop/white_frame.png", 0.24f};

// Shares of the slot.
const ve::Vec2 kGunPlace(0.5f, 0.35f), kNamePlace(0.5f, 0.7f);
constexpr float kNameHeight = 0.12f;
constexpr int kGunZ = 2;
constexpr int kDailyPage = 5;  // its guns come with the daily reward (gun 14 is always owned)

} // namespace

const ve::Color3B ShopLayerCellItem::kLockedPicture(30, 30, 30);

ShopLayerCellItem* ShopLayerCellItem::create(float side) {
    auto* item = ve::createObject<ShopLayerCellItem>();
    if (item && !item->initWithSide(side, kPictures)) return nullptr;
    return item;
}

float ShopLayerCellItem::gunWidthShare(SHOP_ITEM gun) { return Shop::get_gun_handling(gun).info_scale; }

// The page is tested first, so a black-list gun on the daily page would read as a daily reward.
// Ownership is not looked at, so callers check it themselves. The result is an empty string, not
// null, when there is no reward.
const char* ShopLayerCellItem::rewardNameOf(SHOP_ITEM gun) {
    if (Shop::getItemPage(gun) == kDailyPage) return "DAILY\nREWARD";
    const auto& blackList = BlackList::getBlackListGuns();
    if (std::find(blackList.begin(), blackList.end(), gun) != blackList.end()) return "BLACKLIST\nREWARD";
    return "";
}

void ShopLayerCellItem::setItem(const ShopItem& item, int page) {
    item_ = item;
    page_ = page;
    setSelected(item.selected);
    setIsPurchased(item.purchased);
}

void ShopLayerCellItem::updateContent() {
    ShopCellItemBase::updateContent();
    // The base class's flags are the ones that count: after a tap has called setSelected(true),
    // the stored entry catches up here.
    item_.selected = isSelected();
    item_.purchased = isPurchased();
    const ve::Color3B page = Shop::getPageColor(SHOP_PAGE_TYPE(page_));
    getSlot()->setColor(page);

    // The sprite is made on the first pass and reused on later ones.
    if (!gun_) {
        gun_ = ve::Sprite::create();
        gun_->setRotation(90);
        addChild(gun_, kGunZ);
    }
    // The texture is set again only when the path differs from the one shown, so repeated repaints
    // skip that work.
    if (shownPicture_ != item_.image_path) {
        shownPicture_ = item_.image_path;
        gun_->setTexture(item_.image_path);  // a missing picture leaves the slot empty
    }
    // Scaling follows the texture change because it depends on the new picture's width. A share of
    // 0.5 on a slot 200 points wide gives a gun 100 wide.
    ContainerLayout::scaleToWidth(gun_, gunWidthShare(item_.item) * slotWidth());
    gun_->setPosition(slotPoint(kGunPlace.x, kGunPlace.y));

    getInfoStrip()->setColor(page);
    const char* reward = isPurchased() ? "" : rewardNameOf(item_.item);
    if (isPurchased()) {
        gun_->setColor(ve::Color3B::white());
        getFrame()->setColor(page);
        setName(Shop::getItemNameLong(item_.item, false), kNameHeight, kNamePlace, ve::Color3B::white());
    } else if (*reward) {
        gun_->setColor(kLockedPicture);
        getFrame()->setColor(shop_look::kLockedGrey);
        const bool daily = Shop::getItemPage(item_.item) == kDailyPage;
        setName(reward, kNameHeight, kNamePlace, daily ? shop_look::kDailyYellow : shop_look::kBlue);
    } else {
        gun_->setColor(kLockedPicture);
        getFrame()->setColor(shop_look::kLockedGrey);
        setName(Shop::getItemNameLong(item_.item, false), kNameHeight, kNamePlace, shop_look::kLockedGrey);
    }
    // Set on each pass, so the blinking ends once a reward gun is owned and its reward text is
    // empty.
    setNameBlinking(*reward != 0);
}

/*
 * Gives the shared paged shop its gun answers: which guns, cells, prices, colours and bottom
 * controls belong to a page. A tap on an owned gun selects it or opens its details, while a tap on
 * a locked reward gun opens a note. A purchase draws the gun first, lets the base class play the
 * roulette towards it, and ends in finishUnlock(). The chosen gun itself is kept in ShopManager,
 * so each selection is written there before onGunSelected is reported.
 */
#include "scenes/shop/ShopLayer.h"

#include "core/Game.h"
#include "progression/Shop.h"
#include "progression/ShopUnlocking.h"
#include "scenes/shop/ShopLook.h"

namespace {

// These are page ids, not positions: index 3 holds page 5 and index 4 holds page 3.
const std::vector<int> kPages = {0, 1, 2, 5, 3, 4, 6, 7, ShopGridCell::kComingSoonPage};
// The two lists below share no page and together cover 0 to 7; the page of guns to come is in
// neither.
const std::vector<int> kCoinPages = {0, 3, 4, 6, 7};
const std::vector<int> kSocialPages = {1, 2, 5};

ShopManager* shop() { return ShopManager::getInstance(); }
SHOP_ITEM selectedGun() { return shop()->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS); }

} // namespace

const std::vector<int>& ShopLayer::pageOrder() { return kPages; }

ShopLayer* ShopLayer::create() { return ve::createObject<ShopLayer>(); }

bool ShopLayer::init() { return initWithPages("GUN STORE", kPages); }

// The flags are read from ShopManager at the time of the call, so the list is a snapshot and does
// not follow later selections or purchases.
std::vector<ShopItem> ShopLayer::get_items(int page) {
    std::vector<ShopItem> items;
    const SHOP_ITEM selected = selectedGun();
    for (SHOP_ITEM gun : Shop::get_guns(SHOP_PAGE_TYPE(page)))
        items.push_back({gun, Shop::getItemImgPath(gun), gun == selected, shop()->is_item_purchased(gun)});
    return items;
}

bool ShopLayer::can_buy_new_gun(int page) { return ShopUnlocking::can_buy_new_gun(SHOP_PAGE_TYPE(page), Game::getCoins()); }

void ShopLayer::play_select_gun_sound(SHOP_ITEM gun) { Shop::play_select_gun_sound(gun); }

// ---- the strip ----------------------------------------------------------------

ShopGridCell* ShopLayer::makeCell(int page) { return ShopLayerCell::create(page); }

// The cast relies on makeCell(), which creates nothing but ShopLayerCell. The cell's info taps
// lead to the same popup as a tap on the selected gun with its panel open.
void ShopLayer::fillCell(ShopGridCell* cell, int page) {
    auto* guns = static_cast<ShopLayerCell*>(cell);
    guns->setItems(get_items(page));
    guns->onItemInfo = [this](SHOP_ITEM gun) { didSelectGunInfo(gun); };
}

SHOP_ITEM ShopLayer::selectedItem() const { return selectedGun(); }
std::vector<SHOP_ITEM> ShopLayer::itemsOf(int page) const { return Shop::get_guns(SHOP_PAGE_TYPE(page)); }

// The callback may release this layer or replace onPageChanged while it runs, so a reference and a
// copy of the function are held until it returns.
void ShopLayer::pageChanged(int page, bool first) {
    if (!onPageChanged) return;
    ve::RefPtr<ShopLayer> keep(this);
    auto report = onPageChanged;
    report(page, first);
}

void ShopLayer::didOpenOnPage(int page) { pageChanged(page, true); }
void ShopLayer::didTurnToPage(int page) { pageChanged(page, false); }

PagedShopLayer::Bottom ShopLayer::bottomOf(int page) const { return bottomFor(kCoinPages, kSocialPages, page); }
int ShopLayer::priceOf(int page) const { return Shop::getItemPrice(SHOP_PAGE_TYPE(page)); }
ve::Color3B ShopLayer::pageColour(int page) const { return Shop::getPageColor(SHOP_PAGE_TYPE(page)); }

// ---- taps on guns ----------------------------------------------------------------

void ShopLayer::inteligentSpriteStateOnDidSelect(SPCollectionView*, ve::Sprite* sprite, SPCollectionViewCell*) {
    auto* item = dynamic_cast<ShopLayerCellItem*>(sprite);
    // Sprites that are not gun items are ignored, and so are taps during the roulette or while the
    // store is closing.
    if (!item || isUnlocking() || isClosing()) return;
    const SHOP_ITEM gun = item->getShopItem();
    // An owned gun goes through three steps: a tap selects it, a tap with its panel closed opens
    // the panel, and a tap with the panel open shows the figures.
    if (item->isPurchased()) {
        if (!item->isSelected()) {
            selectGun(item);
            return;
        }
        if (item->isInfoOpen())
            didSelectGunInfo(gun);
        else
            item->openInfo();
        shop_look::vibrate(2);
        return;
    }
    // The comparison uses the very text that rewardNameOf() returns, so the two literals must
    // change together. A locked gun with an empty reward name gets no response here.
    const std::string reward = ShopLayerCellItem::rewardNameOf(gun);
    if (reward == "DAILY\nREWARD")
        open_info_layer(kDailyRewardInfo);
    else if (!reward.empty())
        open_info_layer(kBlackListInfo);
}

// The old highlight is cleared first and the choice stored before the report, so a listener that
// asks ShopManager already gets the new gun. The reference keeps the layer alive if that listener
// lets go of it.
void ShopLayer::selectGun(ShopLayerCellItem* item) {
    ve::RefPtr<ShopLayer> keep(this);
    unselectAllItems();
    const SHOP_ITEM gun = item->getShopItem();
    shop()->set_item_selected(gun);
    report(onGunSelected);
    play_select_gun_sound(gun);
    shop_look::vibrate(1);
    item->setSelected(true);
    item->updateContent();
    item->openInfo();
}

// ---- the random unlock ---------------------------------------------------------

void ShopLayer::unlock_random_weapon() {
    if (isUnlocking()) return;
    const int page = getCurrentPage();
    // The winner is settled here, before the first flash; the roulette only leads up to it.
    // Without a drawable gun the call ends before any price is passed on.
    const SHOP_ITEM drawn = ShopUnlocking::draw_random_gun(SHOP_PAGE_TYPE(page), Game::getCoins());
    if (drawn == SHOP_ITEM_NONE) return;
    unlockWithRoulette(drawn, Shop::getItemPrice(SHOP_PAGE_TYPE(page)),
                       [this](ShopCellItemBase* winner) { finishUnlock(winner); });
}

// Runs when the roulette has finished. The new gun becomes the selected one, is stored before it
// is reported, and touches are turned on as the last step.
void ShopLayer::finishUnlock(ShopCellItemBase* winner) {
    celebrateWinner(winner);
    winner->openInfo();
    const SHOP_ITEM gun = winner->getShopItem();
    shop()->set_item_selected(gun);
    report(onGunSelected);
    play_select_gun_sound(gun);
    setTouchDispatch(true);
}

// ---- the layers over the store -------------------------------------------------

void ShopLayer::open_info_layer(int kind) {
    // Any kind other than kDailyRewardInfo shows the black-list note. Both looks are static, so
    // the reference captured below stays valid.
    const ShopInfoLayer::Look& look = kind == kDailyRewardInfo ? ShopInfoLayer::kDailyReward : ShopInfoLayer::kBlackList;
    openOver(infoLayer_, kInfoLayerZ, [&look] { return ShopInfoLayer::create(look); },
             [this] { didSelect_info_layer_ok(); });
}

void ShopLayer::didSelect_info_layer_ok() { closeOver(infoLayer_); }

void ShopLayer::didSelectGunInfo(SHOP_ITEM gun) {
    // The popup is filled with the gun's figures inside the maker, before openOver() receives it;
    // a failed create() is passed on as null.
    openOver(
        gunInfo_, kGunInfoZ,
        [gun] {
            GunInfoPopup* popup = GunInfoPopup::create();
            if (popup) popup->prepare(gun);
            return popup;
        },
        [this] { didSelectBackGunInfo(); });
}

void ShopLayer::didSelectBackGunInfo() { closeOver(gunInfo_); }

// At most one layer closes per call, the note before the gun popup, and true tells the caller that
// something was closed.
bool ShopLayer::closeTopLayer() {
    if (infoLayer_)
        didSelect_info_layer_ok();
    else if (gunInfo_)
        didSelectBackGunInfo();
    else
        return false;
    return true;
}

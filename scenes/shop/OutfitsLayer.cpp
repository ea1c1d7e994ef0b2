/*
 * Supplies the outfit-specific rules to the paged shop screen: which outfits a page holds, what it
 * costs, whether it is locked and what a tap does. Ownership and the worn outfit live in
 * ShopManager; the cells only mirror them, so each change is written there and then shown on the
 * item. An outfit is gained either by claiming a mission reward or through the random unlock, and
 * both paths end in reportOutfitBought, which settles who switches touches back on. The owner is
 * told through call-backs that may be unset.
 */
#include "scenes/shop/OutfitsLayer.h"

#include "core/Game.h"
#include "core/SoundDirector.h"
#include "progression/Shop.h"
#include "progression/ShopManager.h"
#include "progression/ShopUnlocking.h"
#include "scenes/shop/ShopLook.h"

namespace {

// The order on screen, not sorted by number: the third page shown is page 3. Each entry also
// appears in exactly one of the two lists below, which decide what stands at the bottom of the
// page.
const std::vector<int> kPages = {0, 1, 3, 4, 6, 7, 5, ShopGridCell::kComingSoonPage};
const std::vector<int> kCoinPages = {3, 4, 6, 7};
const std::vector<int> kSocialPages = {0, 1, 5, ShopGridCell::kComingSoonPage};
constexpr int kLegendaryPage = 5;

ShopManager* shop() { return ShopManager::getInstance(); }
SHOP_ITEM wornOutfit() { return shop()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS); }
// Passing no social pages is enough here, since only the Coins answer is tested.
bool isCoinPage(int page) { return PagedShopLayer::bottomFor(kCoinPages, {}, page) == PagedShopLayer::Bottom::Coins; }

} // namespace

const std::vector<int>& OutfitsLayer::pageOrder() { return kPages; }

OutfitsLayer* OutfitsLayer::create() { return ve::createObject<OutfitsLayer>(); }

bool OutfitsLayer::init() { return initWithPages("OUTFITS", kPages); }

std::vector<OutfitCellItem> OutfitsLayer::get_items(int page) {
    std::vector<OutfitCellItem> items;
    const SHOP_ITEM worn = wornOutfit();
    // Compares against the worn outfit read once before the loop, so at most the entries equal to
    // it are marked as selected.
    for (SHOP_ITEM outfit : Shop::get_outfits(OUTFITS_PAGE_TYPE(page))) items.push_back({outfit, outfit == worn});
    return items;
}

bool OutfitsLayer::can_buy_new_outfit(int page) {
    return ShopUnlocking::can_buy_new_outfit(OUTFITS_PAGE_TYPE(page), Game::getCoins());
}

// ---- the strip ----------------------------------------------------------------

ShopGridCell* OutfitsLayer::makeCell(int page) { return OutfitsLayerCell::create(page); }

void OutfitsLayer::fillCell(ShopGridCell* cell, int page) {
    // The cast holds because makeCell creates no other kind of cell; changing one means changing
    // the other.
    auto* outfits = static_cast<OutfitsLayerCell*>(cell);
    outfits->setItems(get_items(page));
    outfits->onItemInfo = [this](SHOP_ITEM outfit) { open_mission_info_layer(outfit); };
}

SHOP_ITEM OutfitsLayer::selectedItem() const { return wornOutfit(); }
std::vector<SHOP_ITEM> OutfitsLayer::itemsOf(int page) const { return Shop::get_outfits(OUTFITS_PAGE_TYPE(page)); }

void OutfitsLayer::ruby(int page, bool flag, bool lights) {
    if (!onRuby) return;
    // The call-back may drop the last reference to this layer or replace onRuby, so the layer is
    // retained and a copy of the function is called.
    ve::RefPtr<OutfitsLayer> keep(this);
    auto report = onRuby;
    report(page, flag, lights);
}

// Opening reports both flags as true and turning a page reports both as false, which lets the
// owner tell the first page shown from later changes.
void OutfitsLayer::didOpenOnPage(int page) { ruby(page, true, true); }
void OutfitsLayer::didTurnToPage(int page) { ruby(page, false, false); }

PagedShopLayer::Bottom OutfitsLayer::bottomOf(int page) const { return bottomFor(kCoinPages, kSocialPages, page); }
int OutfitsLayer::priceOf(int page) const { return Shop::getOutfitPrice(OUTFITS_PAGE_TYPE(page)); }
ve::Color3B OutfitsLayer::pageColour(int page) const { return Shop::getOutfitsPageColor(OUTFITS_PAGE_TYPE(page)); }

bool OutfitsLayer::pageLocked(int page) const {
    // A cell that exists answers for itself; without one for the page, the lock is worked out from
    // the rules.
    if (OutfitsLayerCell* cell = get_cell(page)) return cell->isLocked();
    return OutfitsLockedLayer::lockOf(page).locked;
}

// ---- taps on outfits ------------------------------------------------------------

void OutfitsLayer::inteligentSpriteStateOnDidSelect(SPCollectionView*, ve::Sprite* sprite, SPCollectionViewCell* cell) {
    auto* item = dynamic_cast<OutfitsLayerCellItem*>(sprite);
    // Ignores taps on other sprites, during a roulette or while closing, on locked pages, and on
    // the outfit already selected.
    if (!item || isUnlocking() || isClosing() || pageLocked(item->getPage()) || item->isSelected()) return;
    ve::RefPtr<OutfitsLayer> keep(this);
    if (item->isPurchased()) {
        wear(item);
        return;
    }
    // From here the outfit is not owned, and the order of the checks decides. Coin pages do
    // nothing, as their outfits come only from the buy button. The legendary page explains itself.
    // For the rest, the first tap opens the item's info and a second one opens the mission popup,
    // unless the outfit can be claimed.
    const int page = item->getPage();
    if (isCoinPage(page)) return;
    if (page == kLegendaryPage) {
        open_legendary_info_layer();
        return;
    }
    if (item->isInfoOpen()) {
        open_mission_info_layer(item->getShopItem());
        return;
    }
    if (item->isClaimable()) {
        claim(item);
        return;
    }
    unselectAllItems();
    item->openInfo();
    shop_look::vibrate(2);
}

void OutfitsLayer::wear(OutfitsLayerCellItem* item) {
    // Clears the old selection first; done after setSelected, it would clear the new one as well.
    unselectAllItems();
    shop()->set_item_selected(item->getShopItem());
    SoundDirector::playSound("ev_outfit_select");
    shop_look::vibrate(1);
    item->setSelected(true);
    item->updateContent();
}

void OutfitsLayer::claim(OutfitsLayerCellItem* item) {
    const SHOP_ITEM outfit = item->getShopItem();
    // Purchase and selection are stored before the owner is told, so its call-back already finds
    // the new outfit owned and worn.
    shop()->set_item_purchase(outfit);
    shop()->set_item_selected(outfit);
    reportOutfitBought(false);
    unselectAllItems();
    item->setIsPurchased(true);
    item->setSelected(true);
    item->updateContent();
    shop_look::vibrate(2);
}

// The flag tells whether touches were already off. It matters only without a call-back: then
// nobody else would switch them on again, so it is done here. With one, control of touches passes
// to the owner before the call.
void OutfitsLayer::reportOutfitBought(bool touchesAreOff) {
    if (!onOutfitBought) {
        if (touchesAreOff) setTouchDispatch(true);
        return;
    }
    // The world's put-on animation switches touches back on when it ends.
    handTouchDispatchToOwner();
    auto report = onOutfitBought;
    report();
}

// ---- the random unlock ---------------------------------------------------------

void OutfitsLayer::unlock_random_outfit() {
    const int page = getCurrentPage();
    if (isUnlocking() || pageLocked(page)) return;
    // The winner is settled before the roulette starts, which only plays towards it. No outfit is
    // drawn when none can be bought, and then nothing starts.
    const SHOP_ITEM drawn = ShopUnlocking::draw_random_outfit(OUTFITS_PAGE_TYPE(page), Game::getCoins());
    if (drawn == SHOP_ITEM_NONE) return;
    unlockWithRoulette(drawn, priceOf(page), [this](ShopCellItemBase* winner) { finishUnlock(winner); });
}

void OutfitsLayer::finishUnlock(ShopCellItemBase* winner) {
    // Runs once the roulette has its winner. Touches are off by then, hence the true passed to the
    // report.
    celebrateWinner(winner);
    shop()->set_item_selected(winner->getShopItem());
    reportOutfitBought(true);
}

// ---- the layers over the screen ------------------------------------------------

void OutfitsLayer::open_mission_info_layer(SHOP_ITEM outfit) {
    // The outfit is captured by value because the lambda outlives this parameter's use here only
    // as a copy; the second lambda handles the popup's close.
    openOver(missionInfo_, kInfoLayerZ, [outfit] { return MissionInfoLayer::create(outfit); },
             [this] { didSelect_missioninfo_ok(); });
}

void OutfitsLayer::didSelect_missioninfo_ok() { closeOver(missionInfo_); }

void OutfitsLayer::open_legendary_info_layer() {
    openOver(legendaryInfo_, kInfoLayerZ, [] { return ShopInfoLayer::create(ShopInfoLayer::kLegendary); },
             [this] { didSelect_legendary_info_layer_ok(); });
}

void OutfitsLayer::didSelect_legendary_info_layer_ok() { closeOver(legendaryInfo_); }

// Closes at most one layer per call, the mission popup before the legendary note. False tells the
// caller that the back key was not used up here.
bool OutfitsLayer::closeTopLayer() {
    if (missionInfo_)
        didSelect_missioninfo_ok();
    else if (legendaryInfo_)
        didSelect_legendary_info_layer_ok();
    else
        return false;
    return true;
}

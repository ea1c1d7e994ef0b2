/*
 * Puts the game's rules on top of the saved record: which items are valid, affordable, granted at
 * the start or selected. The first getInstance() call runs preload(), which creates the record
 * that the other methods read and change, so nothing may be asked of the manager before it. A coin
 * purchase checks its conditions, lets the record take item and payment together, settles the
 * store and then reports the new count. Selections are held in memory and in the settings store,
 * separately from ownership.
 */
#include "progression/ShopManager.h"

#include <string>

#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "platform/PlatformManager.h"
#include "progression/Missions.h"

namespace {

constexpr SHOP_ITEM kStartingGun = SHOP_ITEM(4);
constexpr SHOP_ITEM kStartingOutfit = SHOP_ITEM_FIRST_OUTFIT;
// Owned by every player whatever the record says.
constexpr SHOP_ITEM kAlwaysOwnedGun = SHOP_ITEM(14);
// The reward of the unlocked-guns mission; once owned, buying guns stops feeding it.
constexpr SHOP_ITEM kUnlockMissionReward = SHOP_ITEM(10001);
constexpr MISSION kUnlockGunsMission = MISSION(0);

constexpr const char* kSelectedGunKey = "pgun";
constexpr const char* kSelectedOutfitKey = "poutfit";

// Item numbers alone decide the kind: 1 to 9999 is a gun, 10000 and above an outfit. 0 and
// negative numbers are neither, and both tests reject them.
bool is_gun_value(SHOP_ITEM item) { return item >= 1 && item <= 9999; }
bool is_outfit_value(SHOP_ITEM item) { return item > 9999; }

} // namespace

ShopManager* ShopManager::getInstance() {
    // Assigned before loading so that anything the load reaches sees the instance.
    static ShopManager* instance = nullptr;
    if (!instance) {
        instance = new ShopManager();
        instance->preload();
    }
    return instance;
}

ShopManager::ShopManager() = default;
ShopManager::~ShopManager() = default;

ShopManagerDelegate* ShopManager::getDelegate() const { return delegate_; }
void ShopManager::setDelegate(ShopManagerDelegate* delegate) { delegate_ = delegate; }

// Can be called for an item already owned: the purchase and the seen mark then do nothing, and
// only the selection changes. It bypasses count_acquired(), so a grant feeds neither the mission
// nor the analytics.
void ShopManager::grant_starting_item(SHOP_ITEM item) {
    model_->purchase(item);
    set_item_selected(item);
    set_item_not_new(item);
}

void ShopManager::preload() {
    auto* model = new ShopDataModel();
    model_.reset(model);
    // Gives up the reference from creation; model_ holds its own, so the record lives as long as
    // model_ keeps it.
    model->release();
    model_->preload();
    // A paid purchase the last launch did not finish is finished first.
    model_->settle_pending_store();

    // Runs before the selections are read, because a grant also writes its selection to the store.
    // On a new record gun 4 is granted, "pgun" becomes 4, and the read below returns 4.
    if (!model_->isPurchased(kStartingGun)) grant_starting_item(kStartingGun);
    if (!model_->isPurchased(kStartingOutfit)) grant_starting_item(kStartingOutfit);

    SPUserDefault* store = SPUserDefault::getInstance();
    selected_gun_ = SHOP_ITEM(store->getIntegerForKey(kSelectedGunKey, 0));
    selected_outfit_ = SHOP_ITEM(store->getIntegerForKey(kSelectedOutfitKey, 0));
    // Besides "nothing stored", a stored selection that is not an owned item of
    // its kind (a lost record, a damaged store) falls back to the starting item,
    // so the player never holds a gun they do not have.
    if (!Shop::is_gun(selected_gun_) || !is_item_purchased(selected_gun_)) grant_starting_item(kStartingGun);
    if (!Shop::is_outfit(selected_outfit_) || !is_item_purchased(selected_outfit_))
        grant_starting_item(kStartingOutfit);
}

// Gun 14 is an exception made here only; the lists of purchased and locked items go by the record
// alone.
bool ShopManager::is_item_purchased(SHOP_ITEM item) const {
    return item == kAlwaysOwnedGun || model_->isPurchased(item);
}

// The record takes the item first, so the count reported afterwards includes it.
void ShopManager::set_item_purchase(SHOP_ITEM item) {
    model_->purchase(item);
    count_acquired(item);
}

bool ShopManager::buy_for_coins(SHOP_ITEM item, int price) {
    // Free items pass, as only a negative price is refused. The ownership test matters because
    // purchase_paid() reports nothing back for an item already owned.
    if ((!is_gun_value(item) && !is_outfit_value(item)) || price < 0 || is_item_purchased(item)) return false;
    if (Game::getCoins() < price) return false;
    // Item and payment are saved in one write here. Settling must follow before the next purchase,
    // which would replace the pending values.
    model_->purchase_paid(item, price);
    // purchase_paid() returns no result, so success is read from the record. On failure it has
    // left before taking any coins.
    if (!model_->isPurchased(item)) return false;  // a record without "puritems"
    model_->settle_pending_store();
    count_acquired(item);
    return true;
}

void ShopManager::count_acquired(SHOP_ITEM item) {
    const bool gun = is_gun_value(item);
    if (!gun && !is_outfit_value(item)) return;
    // The mission gets one less than this count, leaving out one gun: with guns 4, 9 and 17 in the
    // record, the count is 3 and the mission is set to 2. The logged number stays 3.
    const int count = int(get_items_purchased(gun ? SHOP_ITEMS_CATEGORY_GUNS : SHOP_ITEMS_CATEGORY_OUTFITS).size());
    if (gun && !is_item_purchased(kUnlockMissionReward))
        Missions::set_mission_target_completion(kUnlockGunsMission, count - 1);
    // Sent only while the player has consented to analytics.
    PlatformManager::logEvent(gun ? "GUNS" : "OUTFITS", "UNLOCKED_COUNT", std::to_string(count));
}

// Filters a copy, so the record is untouched and the order is kept. Any category other than ALL
// and OUTFITS is treated as guns.
std::vector<SHOP_ITEM> ShopManager::get_items_purchased(SHOP_ITEMS_CATEGORY category) const {
    std::vector<SHOP_ITEM> items = model_->get_items();
    if (category == SHOP_ITEMS_CATEGORY_ALL) return items;
    std::erase_if(items, [category](SHOP_ITEM item) {
        return category == SHOP_ITEMS_CATEGORY_OUTFITS ? !is_outfit_value(item) : !is_gun_value(item);
    });
    return items;
}

std::vector<SHOP_ITEM> ShopManager::get_items_locked(SHOP_ITEMS_CATEGORY category) const {
    std::vector<SHOP_ITEM> locked;
    // Only the two real kinds have a catalogue to compare with; ALL gives an empty list.
    if (category != SHOP_ITEMS_CATEGORY_GUNS && category != SHOP_ITEMS_CATEGORY_OUTFITS) return locked;
    const auto& catalogue = category == SHOP_ITEMS_CATEGORY_GUNS ? Shop::get_guns() : Shop::get_outfits();
    for (SHOP_ITEM item : catalogue)
        if (!model_->isPurchased(item)) locked.push_back(item);
    return locked;
}

SHOP_ITEM ShopManager::get_item_selected(SHOP_ITEMS_CATEGORY category) const {
    return category == SHOP_ITEMS_CATEGORY_OUTFITS ? selected_outfit_ : selected_gun_;
}

// Memory and store are changed together so that the next launch restores the same choice. The
// delegate is told on each call, including when the same item is selected again.
void ShopManager::set_item_selected(SHOP_ITEM item) {
    if (is_outfit_value(item)) {
        selected_outfit_ = item;
        SPUserDefault::getInstance()->setIntegerForKey(kSelectedOutfitKey, item);
    } else if (is_gun_value(item)) {
        selected_gun_ = item;
        SPUserDefault::getInstance()->setIntegerForKey(kSelectedGunKey, item);
    }
    if (delegate_) delegate_->shop_item_selected_didchange(item);
}

void ShopManager::set_item_not_new(SHOP_ITEM item) { model_->set_as_not_new(item); }
bool ShopManager::is_item_not_new(SHOP_ITEM item) const { return model_->is_not_new(item); }

// Fills in only the number and the picture; selected and purchased keep their default of false for
// the caller to set.
ShopItem ShopManager::get_item(SHOP_ITEM item) const { return {item, Shop::getItemImgPath(item)}; }

std::vector<BlackListEntry> ShopManager::get_all_black_list_items() const { return model_->get_all_black_list_items(); }
void ShopManager::generate_new_black_list_items() { model_->generate_new_black_list_items(); }
void ShopManager::set_enemy_defeated(int enemy_type) { model_->set_enemy_defeated(enemy_type); }
int ShopManager::get_current_blacklist_num() const { return model_->get_current_blacklist_num(); }
int ShopManager::get_available_boss() const { return model_->get_available_boss(); }

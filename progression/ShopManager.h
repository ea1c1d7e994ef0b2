#pragma once
// The one owner of what the player has: owned, worn and seen items and the
// black list of bosses. The record is the scrambled document of ShopDataModel,
// written through on every change; the worn gun and outfit are kept in the
// scrambled settings store under "pgun" and "poutfit". Game thread only.
//
// Invariants once loaded: gun 4 and outfit 10000 are owned, a gun and an
// outfit are selected, and the black list is not empty.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "progression/Shop.h"
#include "progression/ShopDataModel.h"

// An item with its picture, and for a shop cell whether it is the selected
// item and whether it is owned.
struct ShopItem {
    SHOP_ITEM item = SHOP_ITEM_NONE;
    std::string image_path;
    bool selected = false;
    bool purchased = false;
};

class ShopManagerDelegate {
public:
    virtual ~ShopManagerDelegate() = default;
    // The selected gun or outfit changed to `item`.
    virtual void shop_item_selected_didchange(SHOP_ITEM item) {}
};

class ShopManager : public ve::Ref {
public:
    // The shared instance; the first call creates it and loads the record.
    static ShopManager* getInstance();

    // Not owned; may be null.
    virtual ShopManagerDelegate* getDelegate() const;
    virtual void setDelegate(ShopManagerDelegate* delegate);

    // (Re)loads the record from the writable folder, grants the starting items
    // when they are missing and restores the selections from the store.
    void preload();

    // Gun 14 is always owned; any other item when it is in the record.
    bool is_item_purchased(SHOP_ITEM item) const;
    // Makes the item owned, feeds the unlocked-guns mission and, with the
    // player's consent, logs the count owned of the item's kind. Runs even when
    // the item was owned before; callers check ownership where it matters.
    void set_item_purchase(SHOP_ITEM item);
    // Buys a gun or outfit that is not owned for `price` coins: pays and
    // hands it over so that a kill at any moment leaves either both done or
    // neither (see ShopDataModel), then does what set_item_purchase does
    // after the record. False, and nothing changes, when the item is owned,
    // is not a gun or outfit, the price is negative or the coins are short.
    bool buy_for_coins(SHOP_ITEM item, int price);
    // Owned items of the kind in the order they were acquired (ALL: everything stored).
    std::vector<SHOP_ITEM> get_items_purchased(SHOP_ITEMS_CATEGORY category) const;
    // The catalogue's guns (shop order) or outfits (ascending) not in the record.
    std::vector<SHOP_ITEM> get_items_locked(SHOP_ITEMS_CATEGORY category) const;

    // The selected outfit for OUTFITS, the selected gun for anything else.
    SHOP_ITEM get_item_selected(SHOP_ITEMS_CATEGORY category) const;
    // Selects and stores a gun or an outfit (0 or below changes nothing), then
    // tells the delegate. Ownership is not checked.
    void set_item_selected(SHOP_ITEM item);

    void set_item_not_new(SHOP_ITEM item);
    bool is_item_not_new(SHOP_ITEM item) const;

    ShopItem get_item(SHOP_ITEM item) const;

    std::vector<BlackListEntry> get_all_black_list_items() const;
    void generate_new_black_list_items();
    // Marks the first undefeated entry of the type as defeated; saves in any case.
    void set_enemy_defeated(int enemy_type);
    int get_current_blacklist_num() const;
    // The ENEMY_TYPE of the boss to fight next.
    int get_available_boss() const;

protected:
    ShopManager();
    ~ShopManager() override;

private:
    // Buys, selects and marks as seen.
    void grant_starting_item(SHOP_ITEM item);
    // After the record took the item: the unlocked-guns mission and the
    // analytics count.
    void count_acquired(SHOP_ITEM item);

    ve::RefPtr<ShopDataModel> model_;
    SHOP_ITEM selected_gun_ = SHOP_ITEM(1);
    SHOP_ITEM selected_outfit_ = SHOP_ITEM_FIRST_OUTFIT;
    ShopManagerDelegate* delegate_ = nullptr;
};

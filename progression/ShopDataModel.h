#pragma once
// The shop's record: owned items (in the order they were acquired), the items
// marked as seen and the black list of bosses to defeat, kept as one scrambled
// JSON document. Every change is saved at once.
//
// Document members: "puritems" and "purisnotnew" (arrays of integers; other
// elements are skipped), "blacklist_items" (array of {"enemy_type": int,
// "enemy_defeated": bool}) and "blacklist_index" (how many lists were made).
// Enemy types are ENEMY_TYPE values (bosses 20000..20059).
//
// A purchase paid with coins touches two files: the item goes into this
// record, the coins (and the better-gun ramp) into the settings store. So that
// a kill between the two writes can never leave coins paid without the item,
// the record takes the item together with the store values the payment
// leaves behind ("pending_store", an object of store key -> integer) in one
// atomic save; the store is then written, and only then is "pending_store"
// dropped. A launch that finds it applies it first (settle_pending_store), so
// the player ends up either before the purchase or after it, never between.
#include <string>
#include <vector>

#include "core/SPFileModel.h"
#include "progression/Shop.h"

// One boss of the black list.
struct BlackListEntry {
    int enemy_type = 0;  // an ENEMY_TYPE
    bool defeated = false;
};

class ShopDataModel : public SPFileModel {
public:
    static constexpr const char* FILE_NAME = "tdbvqmhzvtf277";

    // Nothing is read until preload().
    explicit ShopDataModel(const std::string& fileName = FILE_NAME);
    ~ShopDataModel() override;

    // Reads the file, then adds what is missing: the two item arrays (empty)
    // and, with a new black list, the list; saves when anything was added.
    void preload() override;

    // Whether the item is in "puritems".
    bool isPurchased(SHOP_ITEM item) const;
    // Appends a new item to "puritems" and saves; a gun at least as strong as
    // every owned gun (re)starts the better-gun ramp in the settings store.
    void purchase(SHOP_ITEM item);
    // The same, paying `price` coins for it (Game::addCoins) with the item
    // and the store values the payment leaves kept together in the record
    // until settle_pending_store(). Nothing when the item is owned already
    // or "puritems" is missing.
    void purchase_paid(SHOP_ITEM item, int price);
    // Writes any store values left by a paid purchase into the settings
    // store, flushes the store to disk and then drops them from the record.
    // Nothing when there are none.
    void settle_pending_store();
    // Whether a paid purchase is waiting to be settled.
    bool has_pending_store() const;

    // "puritems" in order.
    std::vector<SHOP_ITEM> get_items() const;

    bool is_not_new(SHOP_ITEM item) const;
    // Adds the item to "purisnotnew" once and saves.
    void set_as_not_new(SHOP_ITEM item);

    std::vector<BlackListEntry> get_all_black_list_items() const;
    // Replaces the black list with list number "blacklist_index" + 1 and saves.
    void generate_new_black_list_items();
    // Marks the first entry of that type not yet defeated, if any, and saves.
    void set_enemy_defeated(int enemy_type);
    // "blacklist_index", 0 when missing.
    int get_current_blacklist_num() const;
    // The first entry not yet defeated; when all are, a random entry of the list.
    int get_available_boss() const;

private:
    // Adds an empty array under `name` unless it holds an array; true when added.
    bool ensure_array(const char* name);
    const rapidjson::Value* array(const char* name) const;
    bool array_contains(const char* name, SHOP_ITEM item) const;
    // Appends the item to the array and saves; nothing without the array.
    void append_item(const char* name, SHOP_ITEM item);
    // Starts (or restarts) the better-gun ramp when `item` is at least as
    // strong as every owned gun.
    void check_better_gun(SHOP_ITEM item) const;
};

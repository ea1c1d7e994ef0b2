/*
 * Edits one JSON document in memory and saves it after a change. preload() has to run first: it
 * makes the root an object and sees that the item arrays and a black list exist, because later
 * calls look members up by name and fall back to a default or do nothing when one is absent. Items
 * flow through the duplicate checks of the purchase methods into append_item(), which does the
 * saving. The gun ramp and the coins live in the settings store instead, so a paid purchase copies
 * their new values into the document, and settle_pending_store() must follow to clear them.
 */
#include "progression/ShopDataModel.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <iterator>
#include <random>

#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "engine/base/Random.h"
#include "engine/platform/UserDefault.h"

namespace {

constexpr const char* kItems = "puritems";
constexpr const char* kNotNew = "purisnotnew";
constexpr const char* kBlackList = "blacklist_items";
constexpr const char* kBlackListIndex = "blacklist_index";
constexpr const char* kEnemyType = "enemy_type";
constexpr const char* kEnemyDefeated = "enemy_defeated";
constexpr const char* kPendingStore = "pending_store";
// The store values a paid purchase changes: the balance and the ramp.
constexpr const char* kCoinsKey = "coins";

// Read here; written only through Game::setBeterGunIncreaser.
constexpr const char* kRampKey = "beterGunIncreaser";
constexpr const char* kOldBestKey = "oldBestGunDamage";
// Completed levels over which the boss strength climbs to the new best gun.
constexpr int kRampLevels = 7;

constexpr std::size_t kRandomListLength = 5;

// The first black lists, in list order (list k is row k − 1); 0 ends a shorter list.
constexpr std::array<std::array<int, 5>, 13> kFixedBlackLists = {{
    {20000, 20006, 20031},
    {20007, 20019, 20003},
    {20008, 20027, 20023, 20010},
    {20017, 20011, 20029, 20021, 20004},
    {20015, 20016, 20018, 20014, 20028},
    {20024, 20020, 20012, 20022, 20043},
    {20059, 20025, 20042, 20002, 20053},
    {20032, 20033, 20034, 20030, 20040},
    {20035, 20036, 20037, 20038, 20039},
    {20041, 20001, 20026, 20009, 20044},
    {20045, 20047, 20048, 20046, 20056},
    {20051, 20052, 20005, 20054, 20057},
    {20055, 20013, 20049, 20050, 20058},
}};

// Lists 1 to 13 come from the table without their 0 padding: k = 3 reads row 2 and yields the four
// bosses 20008, 20027, 20023 and 20010. Any other k, so 14 and up in normal play, gives a fresh
// random selection.
std::vector<int> bosses_of_black_list(int k) {
    std::vector<int> bosses;
    if (k >= 1 && k <= int(kFixedBlackLists.size())) {
        for (int boss : kFixedBlackLists[k - 1])
            if (boss) bosses.push_back(boss);
        return bosses;
    }
    const std::vector<ENEMY_TYPE> all = Game::get_available_bosses();
    bosses.assign(all.begin(), all.end());
    auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    // The remainder is at most 2147483646, so the narrowing to 32 bits loses nothing.
    ve::MinStdRand generator(uint32_t(uint64_t(ticks) % 2147483647u));
    // Forward shuffle: element i swaps with a random position from 0 to i, itself included, so it
    // may stay in place. Starting at 1 also makes an empty or one-element list pass through
    // untouched.
    for (std::size_t i = 1; i < bosses.size(); ++i) {
        std::uniform_int_distribution<std::size_t> pick(0, i);
        std::swap(bosses[i], bosses[pick(generator)]);
    }
    // Keeps the first five shuffled bosses, which are therefore distinct if the source list is. At
    // least five bosses must be available, as resize() fills a shorter list up with zeros.
    bosses.resize(kRandomListLength);
    return bosses;
}

// RapidJSON asserts when a value is read as the wrong type, so the object, the member and its type
// are tested first, and a damaged document yields the fallback.
int int_member(const rapidjson::Value& object, const char* name, int fallback) {
    if (!object.IsObject()) return fallback;
    auto member = object.FindMember(name);
    return (member != object.MemberEnd() && member->value.IsInt()) ? member->value.GetInt() : fallback;
}

// A missing or non-boolean member reads as false, so a black list entry without its flag counts as
// undefeated.
bool bool_member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return false;
    auto member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.IsBool() && member->value.GetBool();
}

} // namespace

ShopDataModel::ShopDataModel(const std::string& fileName) : SPFileModel(fileName, true) {}

ShopDataModel::~ShopDataModel() = default;

void ShopDataModel::preload() {
    SPFileModel::preload();
    // The member calls below need an object as root; a file that gave anything else starts over as
    // an empty record.
    if (!document_.IsObject()) document_.SetObject();
    bool added = ensure_array(kItems);
    // The call stands left of the || so that it runs even when the first array was added; the
    // other way round, short-circuiting would skip it.
    added = ensure_array(kNotNew) || added;
    // An empty or malformed list counts as missing: the list must never be empty.
    const rapidjson::Value* list = array(kBlackList);
    // Generating a list saves the whole document, newly added arrays included, so the other branch
    // is needed only when the list was already there.
    if (!list || list->Empty())
        generate_new_black_list_items();
    else if (added)
        save();
}

// The pointer leads into the document. Adding or removing a root member can move the values, so it
// must not be used after such a change.
const rapidjson::Value* ShopDataModel::array(const char* name) const {
    if (!document_.IsObject()) return nullptr;
    auto member = document_.FindMember(name);
    return (member != document_.MemberEnd() && member->value.IsArray()) ? &member->value : nullptr;
}

bool ShopDataModel::ensure_array(const char* name) {
    if (array(name)) return false;
    // A member of another type cannot be read as a list of items; it is replaced.
    document_.RemoveMember(name);
    // The name is copied into the document's allocator here, as it arrives as a plain pointer
    // whose lifetime this method does not know.
    document_.AddMember(rapidjson::Value(name, getAllocator()), rapidjson::Value(rapidjson::kArrayType), getAllocator());
    return true;
}

bool ShopDataModel::array_contains(const char* name, SHOP_ITEM item) const {
    const rapidjson::Value* values = array(name);
    if (!values) return false;
    return std::any_of(values->Begin(), values->End(),
                       [item](const rapidjson::Value& v) { return v.IsInt() && v.GetInt() == item; });
}

// Does not look for duplicates: callers check first. Without the array it returns before save(),
// so other changes made to the document beforehand would stay in memory only.
void ShopDataModel::append_item(const char* name, SHOP_ITEM item) {
    auto member = document_.FindMember(name);
    if (member == document_.MemberEnd() || !member->value.IsArray()) return;
    member->value.PushBack(int(item), getAllocator());
    save();
}

bool ShopDataModel::isPurchased(SHOP_ITEM item) const { return array_contains(kItems, item); }

std::vector<SHOP_ITEM> ShopDataModel::get_items() const {
    std::vector<SHOP_ITEM> items;
    if (const rapidjson::Value* values = array(kItems))
        for (const rapidjson::Value& v : values->GetArray())
            if (v.IsInt()) items.push_back(SHOP_ITEM(v.GetInt()));
    return items;
}

// Must run before the item is appended, or the new gun would be compared with itself. With owned
// powers 10 and 30, a new power of 20 returns at the 30 and writes nothing; a new power of 30
// passes, since only a strictly stronger gun stops it, and 30 becomes the old best.
void ShopDataModel::check_better_gun(SHOP_ITEM item) const {
    const int power = Shop::get_item_power(item);
    int best = 0;
    for (SHOP_ITEM gun : Shop::get_guns()) {
        if (!isPurchased(gun)) continue;
        const int owned = Shop::get_item_power(gun);
        if (owned > power) return;  // an owned gun stays the strongest
        best = std::max(best, owned);
    }
    SPUserDefault* store = SPUserDefault::getInstance();
    // A purchase during a running ramp restarts it but keeps the strength it started from.
    if (store->getIntegerForKey(kRampKey, 0) == 0) store->setIntegerForKey(kOldBestKey, best);
    // Comes after the ramp value was read above; starting the ramp first would make each purchase
    // look like one made during a running ramp.
    Game::setBeterGunIncreaser(kRampLevels);
}

// The first item of an empty record skips the ramp, as there is no earlier gun to climb from.
void ShopDataModel::purchase(SHOP_ITEM item) {
    const rapidjson::Value* items = array(kItems);
    if (!items || isPurchased(item)) return;
    if (!items->Empty()) check_better_gun(item);
    append_item(kItems, item);
}

// Does not check that the player can afford the price; the caller has to. The ramp and the coins
// change first, so that the values read back from the store are the final ones: with 500 coins and
// a price of 120, the record keeps 380. Keeping results instead of differences means that writing
// them a second time changes nothing.
void ShopDataModel::purchase_paid(SHOP_ITEM item, int price) {
    const rapidjson::Value* items = array(kItems);
    if (!items || isPurchased(item)) return;
    if (!items->Empty()) check_better_gun(item);
    Game::addCoins(-price);

    auto& allocator = getAllocator();
    SPUserDefault* store = SPUserDefault::getInstance();
    rapidjson::Value pending(rapidjson::kObjectType);
    for (const char* key : {kCoinsKey, kRampKey, kOldBestKey})
        pending.AddMember(rapidjson::StringRef(key), store->getIntegerForKey(key, 0), allocator);
    // AddMember does not replace a member of the same name, so an older one is removed first to
    // keep the name unique.
    document_.RemoveMember(kPendingStore);
    document_.AddMember(rapidjson::StringRef(kPendingStore), pending, allocator);
    // The item and what it cost reach the disk in the same write.
    append_item(kItems, item);
}

// Tests only that the member exists, whatever its type, so that settling also clears a malformed
// one.
bool ShopDataModel::has_pending_store() const {
    if (!document_.IsObject()) return false;
    auto member = document_.FindMember(kPendingStore);
    return member != document_.MemberEnd();
}

void ShopDataModel::settle_pending_store() {
    if (!has_pending_store()) return;
    // Refers into the document and is valid only until the member is removed below.
    const rapidjson::Value& pending = document_.FindMember(kPendingStore)->value;
    if (pending.IsObject()) {
        SPUserDefault* store = SPUserDefault::getInstance();
        for (const auto& entry : pending.GetObject())
            if (entry.value.IsInt()) store->setIntegerForKey(entry.name.GetString(), entry.value.GetInt());
    }
    // Dropped only once the store holds the values on disk.
    ve::UserDefault::getInstance()->flush();
    // If the game is killed before this removal is saved, the next launch writes the same values
    // again, with the same result.
    document_.RemoveMember(kPendingStore);
    save();
}

bool ShopDataModel::is_not_new(SHOP_ITEM item) const { return array_contains(kNotNew, item); }

void ShopDataModel::set_as_not_new(SHOP_ITEM item) {
    if (!array(kItems) || is_not_new(item)) return;
    append_item(kNotNew, item);
}

// An element that is not an object still gives an entry, {0, false}, so the result is as long as
// the stored array.
std::vector<BlackListEntry> ShopDataModel::get_all_black_list_items() const {
    std::vector<BlackListEntry> entries;
    if (const rapidjson::Value* list = array(kBlackList))
        for (const rapidjson::Value& v : list->GetArray())
            entries.push_back({int_member(v, kEnemyType, 0), bool_member(v, kEnemyDefeated)});
    return entries;
}

int ShopDataModel::get_current_blacklist_num() const {
    return document_.IsObject() ? int_member(document_, kBlackListIndex, 0) : 0;
}

void ShopDataModel::generate_new_black_list_items() {
    if (!document_.IsObject()) document_.SetObject();
    auto& allocator = getAllocator();
    document_.RemoveMember(kBlackList);

    // Read before the member is removed below; afterwards it would always be 0 and the first list
    // would come back each time.
    const int n = get_current_blacklist_num();
    // Stops at INT_MAX instead of overflowing. A new record goes from 0 to 1, the first row of the
    // table.
    const int k = n < INT_MAX ? n + 1 : n;
    document_.RemoveMember(kBlackListIndex);
    document_.AddMember(rapidjson::StringRef(kBlackListIndex), k, allocator);

    rapidjson::Value list(rapidjson::kArrayType);
    for (int boss : bosses_of_black_list(k)) {
        // PushBack moves the value out and leaves it null, so each boss needs a new object.
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember(rapidjson::StringRef(kEnemyType), boss, allocator);
        entry.AddMember(rapidjson::StringRef(kEnemyDefeated), false, allocator);
        list.PushBack(entry, allocator);
    }
    document_.AddMember(rapidjson::StringRef(kBlackList), list, allocator);
    save();
}

// Only one entry is marked per call, so a list holding the same type twice needs two defeats.
void ShopDataModel::set_enemy_defeated(int enemy_type) {
    if (document_.IsObject()) {
        auto member = document_.FindMember(kBlackList);
        if (member != document_.MemberEnd() && member->value.IsArray()) {
            for (rapidjson::Value& entry : member->value.GetArray()) {
                if (!entry.IsObject() || int_member(entry, kEnemyType, 0) != enemy_type ||
                    bool_member(entry, kEnemyDefeated))
                    continue;
                // Removed before it is added again, because AddMember would otherwise leave two
                // members of this name.
                entry.RemoveMember(kEnemyDefeated);
                entry.AddMember(rapidjson::StringRef(kEnemyDefeated), true, getAllocator());
                break;
            }
        }
    }
    save();
}

int ShopDataModel::get_available_boss() const {
    const std::vector<BlackListEntry> entries = get_all_black_list_items();
    for (const BlackListEntry& entry : entries)
        if (!entry.defeated) return entry.enemy_type;
    // Reached only when no undefeated entry was found. The check keeps the random index below from
    // being drawn out of the range 0 to -1.
    if (entries.empty()) return 0;
    return entries[ve::Random::intRange(0, int(entries.size()) - 1)].enemy_type;
}

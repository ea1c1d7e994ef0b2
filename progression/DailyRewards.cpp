/*
 * Commits one reward of a repeating five-day cycle and keeps it in the settings store until it has
 * been paid. The commit restarts the timer, raises the count, marks the day that is due and moves
 * the stored index on. It also writes the reward as a short text, which get_ungranted checks and
 * reads back, ungranted_items turns into a five-day list again, and set_granted removes after
 * payment. The store and the timer hold all the state between calls.
 */
#include "progression/DailyRewards.h"

#include <array>
#include <sstream>

#include "core/SPUserDefault.h"
#include "engine/base/Log.h"
#include "progression/ShopManager.h"
#include "widgets/SPTimers.h"

namespace {

constexpr const char* kCollectedKey = "dailyRewardsCollected";
constexpr const char* kIndexKey = "dailyRewardsIndex";
constexpr const char* kUngrantedKey = "dailyRewardUngranted";

constexpr int kDays = 5;
// Coins by day; day five pays them only when every gun below is owned.
constexpr std::array<int, kDays> kCoins = {25, 50, 75, 100, 200};
// Day five's gun: the first of these the player does not own.
constexpr std::array<int, 8> kGiftGuns = {3, 15, 51, 48, 50, 54, 49, 52};

SPUserDefault& store() { return *SPUserDefault::getInstance(); }

// The order of kGiftGuns decides: with guns 3 and 15 owned the answer is 51. SHOP_ITEM_NONE, once
// all eight are owned, makes fifthDay pay coins.
SHOP_ITEM firstUnownedGiftGun() {
    const ShopManager* shop = ShopManager::getInstance();
    for (int gun : kGiftGuns)
        if (!shop->is_item_purchased(SHOP_ITEM(gun))) return SHOP_ITEM(gun);
    return SHOP_ITEM_NONE;
}

// The five days with the reward of day `next` committed; `fifth` is what day
// five pays.
std::vector<ve::RefPtr<DailyRewardItem>> cycle(int next, const DailyRewardGrant& fifth) {
    std::vector<ve::RefPtr<DailyRewardItem>> items;
    for (int i = 0; i < kDays; ++i) {
        ve::RefPtr<DailyRewardItem> item(DailyRewardItem::create());
        item->setDay(i + 1);
        item->setCoins(kCoins[i]);
        item->setType(DAILY_REWARD_COINS);
        if (i == kDays - 1 && fifth.type == DAILY_REWARD_GUN) {
            item->setType(DAILY_REWARD_GUN);
            item->setGunType(fifth.gun);
        }
        // With next = 2, days one and two show as collected, day three as due, and days four and
        // five as neither.
        item->setCollected(i < next);
        item->setWillCollect(i == next);
        items.push_back(item);
    }
    return items;
}

DailyRewardGrant fifthDay() {
    DailyRewardGrant fifth;
    fifth.index = kDays - 1;
    // The amount is filled in for a gun as well, because get_ungranted checks it against the table
    // for both types.
    fifth.coins = kCoins[kDays - 1];
    fifth.gun = firstUnownedGiftGun();
    if (fifth.gun != SHOP_ITEM_NONE) fifth.type = DAILY_REWARD_GUN;
    return fifth;
}

bool is_gift_gun(SHOP_ITEM gun) {
    for (int g : kGiftGuns)
        if (g == gun) return true;
    return false;
}

} // namespace

DailyRewardItem* DailyRewardItem::create() {
    auto* item = new DailyRewardItem();
    item->autorelease();
    return item;
}

int DailyRewards::getDailyRewardsCollected() { return store().getIntegerForKey(kCollectedKey, 0); }

int DailyRewards::daily_get_cooldown() { return getDailyRewardsCollected() == 0 ? kFirstCooldown : kCooldown; }

// The first commit raises the count from 0 to 1, which moves daily_get_cooldown from 240 to 82800
// seconds.
void DailyRewards::set_daily_receive_gift() {
    SPTimers::getInstance()->start(kTimerKey);
    store().setIntegerForKey(kCollectedKey, getDailyRewardsCollected() + 1);
}

std::vector<ve::RefPtr<DailyRewardItem>> DailyRewards::generate_next_daily_reward_unlock_items() {
    set_daily_receive_gift();
    int next = store().getIntegerForKey(kIndexKey, 0);
    if (next < 0 || next >= kDays) next = 0;  // an unreadable index starts the cycle again

    const DailyRewardGrant fifth = fifthDay();
    std::vector<ve::RefPtr<DailyRewardItem>> items = cycle(next, fifth);
    store().setIntegerForKey(kIndexKey, next == kDays - 1 ? 0 : next + 1);

    // Kept in the same frame as the commit: handed over later, it is not lost
    // if the process goes first.
    const DailyRewardItem& due = *items[next];
    // The text holds index, type, gun and coins: day two gives "1 0 0 50", a day five paying gun
    // 15 gives "4 1 15 200". There is one slot, so an earlier reward has to be handed over before
    // the next commit replaces it.
    std::ostringstream kept;
    kept << next << ' ' << int(due.getType()) << ' ' << int(due.getGunType()) << ' ' << due.getCoins();
    store().setStringForKey(kUngrantedKey, kept.str());
    return items;
}

std::optional<DailyRewardGrant> DailyRewards::get_ungranted() {
    const std::string text = store().getStringForKey(kUngrantedKey, "");
    if (text.empty()) return std::nullopt;
    std::istringstream in(text);
    DailyRewardGrant grant;
    int type = -1, gun = 0;
    std::string rest;
    in >> grant.index >> type >> gun >> grant.coins;
    grant.type = DailyRewardType(type);
    grant.gun = SHOP_ITEM(gun);
    // The index range is tested before the index is used on kCoins, and a fifth word makes the
    // text invalid. Changing an amount in kCoins or removing a gift gun also invalidates rewards
    // kept under the old tables.
    const bool valid = !in.fail() && !(in >> rest) && grant.index >= 0 && grant.index < kDays &&
                       grant.coins == kCoins[grant.index] &&
                       (type == DAILY_REWARD_COINS || (type == DAILY_REWARD_GUN && grant.index == kDays - 1 &&
                                                       is_gift_gun(grant.gun)));
    if (!valid) {
        ve::log("daily reward: the kept reward does not read back, dropped");
        set_granted();
        return std::nullopt;
    }
    return grant;
}

bool DailyRewards::restart_timer_if_ahead(int now) {
    SPTimers* timers = SPTimers::getInstance();
    if (timers->getTimeStart(kTimerKey) <= now) return false;
    ve::log("daily reward: the timer starts after now, started again");
    timers->start(kTimerKey);
    return true;
}

void DailyRewards::set_granted() { store().removeValue(kUngrantedKey); }

std::vector<ve::RefPtr<DailyRewardItem>> DailyRewards::ungranted_items() {
    const std::optional<DailyRewardGrant> kept = get_ungranted();
    if (!kept) return {};
    DailyRewardGrant fifth = fifthDay();
    // A kept day five replaces the fresh choice: if its gun was bought since, fifthDay would pick
    // a later gun or coins.
    if (kept->index == kDays - 1) fifth = *kept;
    return cycle(kept->index, fifth);
}

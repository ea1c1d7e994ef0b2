#include "progression/DailyRewards.h"

#include <array>

#include "core/SPUserDefault.h"
#include "progression/ShopManager.h"
#include "widgets/SPTimers.h"

namespace {

constexpr const char* kCollectedKey = "dailyRewardsCollected";
constexpr const char* kIndexKey = "dailyRewardsIndex";

constexpr int kDays = 5;
// Coins by day; day five pays them only when every gun below is owned.
constexpr std::array<int, kDays> kCoins = {25, 50, 75, 100, 200};
// Day five's gun: the first of these the player does not own.
constexpr std::array<int, 8> kGiftGuns = {3, 15, 51, 48, 50, 54, 49, 52};

SPUserDefault& store() { return *SPUserDefault::getInstance(); }

SHOP_ITEM firstUnownedGiftGun() {
    const ShopManager* shop = ShopManager::getInstance();
    for (int gun : kGiftGuns)
        if (!shop->is_item_purchased(SHOP_ITEM(gun))) return SHOP_ITEM(gun);
    return SHOP_ITEM_NONE;
}

} // namespace

DailyRewardItem* DailyRewardItem::create() {
    auto* item = new DailyRewardItem();
    item->autorelease();
    return item;
}

int DailyRewards::getDailyRewardsCollected() { return store().getIntegerForKey(kCollectedKey, 0); }

int DailyRewards::daily_get_cooldown() { return getDailyRewardsCollected() == 0 ? kFirstCooldown : kCooldown; }

void DailyRewards::set_daily_receive_gift() {
    SPTimers::getInstance()->start(kTimerKey);
    store().setIntegerForKey(kCollectedKey, getDailyRewardsCollected() + 1);
}

std::vector<ve::RefPtr<DailyRewardItem>> DailyRewards::generate_next_daily_reward_unlock_items() {
    set_daily_receive_gift();
    int next = store().getIntegerForKey(kIndexKey, 0);
    if (next < 0 || next >= kDays) next = 0;  // an unreadable index starts the cycle again

    std::vector<ve::RefPtr<DailyRewardItem>> items;
    for (int i = 0; i < kDays; ++i) {
        ve::RefPtr<DailyRewardItem> item(DailyRewardItem::create());
        item->setDay(i + 1);
        item->setCoins(kCoins[i]);
        item->setType(DAILY_REWARD_COINS);
        if (i == kDays - 1) {
            const SHOP_ITEM gun = firstUnownedGiftGun();
            if (gun != SHOP_ITEM_NONE) {
                item->setType(DAILY_REWARD_GUN);
                item->setGunType(gun);
            }
        }
        item->setCollected(i < next);
        item->setWillCollect(i == next);
        items.push_back(item);
    }
    store().setIntegerForKey(kIndexKey, next == kDays - 1 ? 0 : next + 1);
    return items;
}

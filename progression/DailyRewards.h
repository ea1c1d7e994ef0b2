#pragma once
// The daily reward: a five-day cycle (coins on days one to four, a gun or
// coins on day five) paced by the world-synced timer "DailyrewardTimeKey".
// Game thread only.
#include <vector>

#include "engine/base/Ref.h"
#include "progression/Shop.h"

enum DailyRewardType : int {
    DAILY_REWARD_NONE = -1,
    DAILY_REWARD_COINS = 0,
    DAILY_REWARD_GUN = 1,
};

// One day of the cycle.
class DailyRewardItem : public ve::Ref {
public:
    // Autoreleased; type -1, gun 0, everything else 0 or false.
    static DailyRewardItem* create();

    virtual DailyRewardType getType() const { return type_; }
    virtual void setType(DailyRewardType type) { type_ = type; }
    virtual SHOP_ITEM getGunType() const { return gun_; }
    virtual void setGunType(SHOP_ITEM gun) { gun_ = gun; }
    virtual int getCoins() const { return coins_; }
    virtual void setCoins(int coins) { coins_ = coins; }
    virtual int getDay() const { return day_; }
    virtual void setDay(int day) { day_ = day; }
    virtual bool getCollected() const { return collected_; }
    virtual void setCollected(bool collected) { collected_ = collected; }
    virtual bool getWillCollect() const { return willCollect_; }
    virtual void setWillCollect(bool willCollect) { willCollect_ = willCollect; }

protected:
    DailyRewardItem() = default;

private:
    DailyRewardType type_ = DAILY_REWARD_NONE;
    SHOP_ITEM gun_ = SHOP_ITEM(0);
    int coins_ = 0;
    int day_ = 0;
    bool collected_ = false;
    bool willCollect_ = false;
};

class DailyRewards {
public:
    static constexpr const char* kTimerKey = "DailyrewardTimeKey";
    static constexpr int kFirstCooldown = 240;      // seconds, before the first collection
    static constexpr int kCooldown = 82800;         // seconds (23 hours) afterwards

    // Rewards committed so far ("dailyRewardsCollected").
    static int getDailyRewardsCollected();
    // Seconds between rewards.
    static int daily_get_cooldown();
    // Starts the timer and counts one more reward.
    static void set_daily_receive_gift();
    // The five days of the cycle, with the next one marked willCollect; commits
    // it: restarts the timer, counts it and moves "dailyRewardsIndex" on.
    static std::vector<ve::RefPtr<DailyRewardItem>> generate_next_daily_reward_unlock_items();
};

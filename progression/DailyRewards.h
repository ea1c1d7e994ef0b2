#pragma once
// The daily reward: a five-day cycle (coins on days one to four, a gun or
// coins on day five) paced by the world-synced timer "DailyrewardTimeKey".
// Game thread only.
#include <optional>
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

// A committed reward not yet handed over: the day of the cycle it is and what
// it pays, fixed at the commit (so a gun owned since does not change it).
struct DailyRewardGrant {
    int index = 0;  // 0..4
    DailyRewardType type = DAILY_REWARD_COINS;
    SHOP_ITEM gun = SHOP_ITEM(0);
    int coins = 0;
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
    // it: restarts the timer, counts it and moves "dailyRewardsIndex" on. The
    // committed reward is kept as not yet handed over until set_granted.
    static std::vector<ve::RefPtr<DailyRewardItem>> generate_next_daily_reward_unlock_items();

    // The reward committed but not handed over (the process went in between),
    // or none. A kept text that does not read back logs one line and is dropped.
    static std::optional<DailyRewardGrant> get_ungranted();
    // The committed reward was handed over; call in the frame that pays it.
    static void set_granted();
    // A start of the timer later than `now` (world seconds) would hold the
    // reward back for ever (damaged data, a server clock that went back): the
    // timer starts again at `now`, with one line in the log. True when it did.
    static bool restart_timer_if_ahead(int now);
    // The five days as they were shown when the kept reward was committed,
    // without committing anything; empty when no reward is kept.
    static std::vector<ve::RefPtr<DailyRewardItem>> ungranted_items();
};

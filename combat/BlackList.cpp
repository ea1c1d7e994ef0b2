#include "combat/BlackList.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/BossCatalogue.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "progression/ShopManager.h"

namespace {

constexpr const char* kRampKey = "beterGunIncreaser";
constexpr const char* kOldBestKey = "oldBestGunDamage";

// Levels 0..5 have fixed bases; from level 6 the base follows the best gun.
constexpr int kFixedBases[] = {10, 12, 14, 16, 18, 20};
constexpr int kFirstGunLevel = 6;
// Bosses are this many times as tough as one pull of the best gun.
constexpr int kPullsPerBoss = 5;
// The level addend grows by 5 every five levels and stops at 21.
constexpr int kMaxLevelAddend = 21;
// One seventh: the ramp counts down from 7 completed levels. Single
// precision on purpose: the rounding decides the truncated base.
constexpr float kRampStep = 0.14285715f;
// From this level index on the boss's own factor applies.
constexpr int kFirstFactorLevel = 4;

// The power (damage × bullets) of the strongest owned gun.
float best_owned_power() {
    std::vector<GunDamageStruct> owned;
    const ShopManager* shop = ShopManager::getInstance();
    for (SHOP_ITEM gun : Shop::get_guns())
        if (shop->is_item_purchased(gun)) owned.push_back(Shop::getGunDamageStruct(gun));
    if (owned.empty()) return 0;  // cannot happen: one gun is always owned
    std::sort(owned.begin(), owned.end(), sortByAverageDamage);
    return owned.front().average;
}

int clamp_to_int(int64_t value) { return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

int base_hp(int level) {
    if (level < kFirstGunLevel) return kFixedBases[std::max(level, 0)];
    SPUserDefault* store = SPUserDefault::getInstance();
    const int64_t ramp = store->getIntegerForKey(kRampKey, 0);
    const int64_t old_best = store->getIntegerForKey(kOldBestKey, 0);

    const int64_t full = int64_t(kPullsPerBoss) * int64_t(best_owned_power());
    const int64_t start = kPullsPerBoss * old_best;
    // The product is whole; only the seventh of it is taken in floats.
    const float climbed = float(full) - float((full - start) * ramp) * kRampStep;
    const int64_t towards_new = int64_t(climbed);
    const int64_t addend = std::min<int64_t>(kPullsPerBoss * (level / kPullsPerBoss) + 1, kMaxLevelAddend);
    return clamp_to_int(std::max({towards_new, start, int64_t(0)}) + addend);
}

} // namespace

float BlackList::get_boss_hp_offset(ENEMY_TYPE type) {
    const bool in_table = type >= ENEMY_TYPE_FIRST_BOSS && type <= ENEMY_TYPE_LAST_BOSS;
    if (Game::getLevelIndex() < kFirstFactorLevel || !in_table) return 1.0f;
    return BossCatalogue::get_hp_factor(type);
}

int BlackList::get_boss_hp(ENEMY_TYPE type) {
    const float hp = float(base_hp(Game::getLevelIndex())) * get_boss_hp_offset(type);
    return int(hp);
}

const std::vector<SHOP_ITEM>& BlackList::getBlackListGuns() {
    static const std::vector<SHOP_ITEM> guns = [] {
        std::vector<SHOP_ITEM> list;
        for (int gun : {16, 18, 7, 12, 13, 11, 19, 20, 21, 22, 23, 24, 25, 26, 27, 47, 46, 53})
            list.push_back(SHOP_ITEM(gun));
        return list;
    }();
    return guns;
}

// A boss's hit points: the fixed early bases, the best owned gun from level
// index 6 on, the better-gun ramp with its single-precision seventh, the level
// addend and the boss's own factor from level index 4 on. Every case starts
// from an empty writable folder and sets the stored values the game reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "combat/BlackList.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "progression/ShopManager.h"
#include "support/ServiceFixture.h"

namespace {

class BossHitPoints : public velvo_test::GameServicesTest {
protected:
    // An empty writable folder of its own, with the settings store and the
    // shop record reloaded from it.
    void fresh() { renewServices(); }

    // Buys the guns first: a purchase (re)starts the ramp, which the case then
    // overwrites with its own stored values.
    static void arrange(int level, const std::vector<int>& guns, int ramp, int old_best) {
        for (int gun : guns) ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(gun));
        SPUserDefault* store = SPUserDefault::getInstance();
        store->setIntegerForKey("level_reached", level);
        store->setIntegerForKey("beterGunIncreaser", ramp);
        store->setIntegerForKey("oldBestGunDamage", old_best);
    }
};

// Gun powers (damage × bullets): gun 4 is 3, gun 14 (always owned) 12,
// gun 1 is 8, gun 60 is 20.
struct HpCase {
    const char* what;
    int level;
    int boss;
    std::vector<int> guns;  // bought besides the starting ones
    int ramp;
    int old_best;
    int hp;
};

TEST_F(BossHitPoints, FollowLevelBestGunRampAndFactor) {
    const HpCase cases[] = {
        {"level 0, any boss", 0, 20000, {}, 0, 0, 10},
        {"level 0, the factor is not applied yet", 0, 20015, {}, 0, 0, 10},
        {"level 0, a strong gun does not matter yet", 0, 20059, {60}, 7, 12, 10},
        {"level 3, still no factor", 3, 20015, {}, 0, 0, 16},
        {"level 4, 18 x 0.7", 4, 20000, {}, 0, 0, 12},
        {"level 4, factor 1", 4, 20002, {}, 0, 0, 18},
        {"level 5, 20 x 0.5", 5, 20015, {}, 0, 0, 10},
        {"level 5, the ramp is ignored before level 6", 5, 20002, {60}, 7, 12, 20},
        {"level 6, gun 14 best: 60 + 6", 6, 20002, {}, 0, 0, 66},
        {"level 6, 66 x 0.5", 6, 20015, {}, 0, 0, 33},
        {"level 6, a semi-boss has no factor", 6, 10000, {}, 0, 0, 66},
        {"level 9, 66 x 0.7", 9, 20013, {}, 0, 0, 46},
        {"level 6, the strongest of several owned guns counts", 6, 20002, {1, 60}, 0, 0, 106},
        {"right after a better gun: the old best (5 x 12) + 11", 10, 20002, {60}, 7, 12, 71},
        {"seven levels later: 5 x 20 + 16", 17, 20002, {60}, 0, 12, 116},
        {"mid-ramp: 100 - 70 x 3 / 7 in floats stays 70", 10, 20002, {60}, 3, 6, 81},
        {"mid-ramp: 100 - 70 x 5 / 7 in floats drops to 49", 10, 20002, {60}, 5, 6, 60},
        {"the addend at level 19 is 16", 19, 20002, {}, 0, 0, 76},
        {"the addend stops at 21", 30, 20002, {}, 0, 0, 81},
    };
    for (const HpCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        arrange(c.level, c.guns, c.ramp, c.old_best);
        EXPECT_EQ(BlackList::get_boss_hp(ENEMY_TYPE(c.boss)), c.hp);
    }
}

TEST_F(BossHitPoints, TheRampRunsFromTheOldBestToFiveTimesTheNewBest) {
    // Buying gun 60 over gun 14 and then completing levels one by one, the
    // way the level end lowers the ramp.
    arrange(10, {60}, 7, 12);
    std::vector<int> bases;
    for (int completed = 0; completed <= 7; ++completed) {
        SPUserDefault::getInstance()->setIntegerForKey("level_reached", 10 + completed);
        SPUserDefault::getInstance()->setIntegerForKey("beterGunIncreaser", 7 - completed);
        bases.push_back(BlackList::get_boss_hp(ENEMY_TYPE(20002)));
    }
    // 5 x 20 - 40 x ramp / 7, never below 60, plus 11 (levels 10..14) or 16.
    const std::vector<int> expected = {71, 76, 82, 88, 93, 104, 110, 116};
    EXPECT_EQ(bases, expected);
}

TEST_F(BossHitPoints, FactorAppliesFromLevelFourToTableBossesOnly) {
    struct Case {
        int level;
        int type;
        float factor;
    };
    const Case cases[] = {{3, 20000, 1}, {4, 20000, 0.7f}, {12, 20017, 0.5f}, {4, 10001, 1}, {4, 20060, 1}, {4, 2, 1}};
    for (const Case& c : cases) {
        SPUserDefault::getInstance()->setIntegerForKey("level_reached", c.level);
        EXPECT_FLOAT_EQ(BlackList::get_boss_hp_offset(ENEMY_TYPE(c.type)), c.factor)
            << "type " << c.type << " at level " << c.level;
    }
}

} // namespace

// The bonus machine's decision: the outcome table by list number, owned
// black-list guns and the two draws, the big prize's gun or outfit, and the
// machine kept in the store from the claim until every spin it owes is paid.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "combat/BlackList.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "engine/base/Random.h"
#include "progression/BonusMachineRules.h"
#include "progression/PendingBonusMachine.h"
#include "shop_fresh_folder.h"

namespace {

// Draws come from the queue in order; once it is empty every draw answers its
// lowest value. Shuffles use one fixed seed.
class ScriptedDice : public BonusMachineDice {
public:
    // The default empty queue gives a die that answers the lowest value every time, which is what
    // a claim() without arguments runs on.
    explicit ScriptedDice(std::deque<int> draws = {}) : draws_(std::move(draws)) {}
    // One queue serves every draw whatever its range, so a script must list its values in the
    // order decide() asks for them. With {95, 50} the first draw gives 95, the second 50 and a
    // third gives lo. A value outside lo..hi fails the running test but is still returned, so a
    // script that has slipped out of step shows up here first.
    int draw(int lo, int hi) override {
        if (draws_.empty()) return lo;
        const int v = draws_.front();
        draws_.pop_front();
        EXPECT_GE(v, lo);
        EXPECT_LE(v, hi);
        return v;
    }
    // A constant seed puts the cells in a repeatable order. The tests still find their cells
    // through free_index and video_index and never rely on a fixed position.
    uint32_t shuffleSeed() override { return 12345; }

private:
    std::deque<int> draws_;
};

BonusMachineInput progressWith(int list, std::set<int> owned, int cooldown = 0) {
    BonusMachineInput in;
    in.list = list;
    in.black_list_guns = BlackList::getBlackListGuns();
    // The set is captured by value because the function is called later, from decide(), when this
    // helper's parameter no longer exists.
    in.owned = [owned](SHOP_ITEM item) { return owned.count(int(item)) > 0; };
    in.outfit_cooldown = cooldown;
    return in;
}

// What a stop pays, as a player reads the cell.
std::string describe(const BONUS_INF0& p) {
    switch (p.type) {
    case BONUS_INF0::kCoins: return std::to_string(p.coins) + " coins";
    case BONUS_INF0::kGun: return "gun " + std::to_string(int(p.gun));
    case BONUS_INF0::kOutfit: return "outfit " + std::to_string(int(p.outfit));
    default: return "nothing";
    }
}
// at() throws on an index outside the row, so a bad stop fails the test instead of reading past
// the prizes.
const BONUS_INF0& freeStop(const BonusMachineOutcome& o) { return o.prizes.at(o.free_index); }
const BONUS_INF0& videoStop(const BonusMachineOutcome& o) { return o.prizes.at(o.video_index); }
// The big-prize cell: the one that is not 25, 50 or 75 coins.
bool isBig(const BONUS_INF0& p) { return p.type != BONUS_INF0::kCoins || p.coins == 100; }

// Black-list guns 16, 18, 7, 12, 13, 11 are the first the machine offers.
const std::set<int> kTwoOwned = {16, 18};
// Three guns are one too many for list 7, which allows at most two; the "bl 7, n 3" row depends on
// that.
const std::set<int> kThreeOwned = {16, 18, 7};

// Each row fixes the list number, the owned guns and the draws, then names what both spins must
// stop on. The cooldown stays 0 throughout, too low for a gun to be swapped for an outfit, so the
// third draw matters only where a row names r10.
TEST(BonusMachineOutcome, TheTableOfListNumberOwnedGunsAndDraws) {
    struct Case {
        const char* what;
        int list;
        std::set<int> owned;
        std::deque<int> draws;  // F, G, then any 1..10 draw
        bool freeBig;
        std::string freeCoins;  // when not the big prize
        bool videoBig;
        std::string videoCoins;
    };
    // Compare the two list 8 rows: with draws 40 and 10, two owned guns give 50 and 25 coins,
    // while one owned gun makes the big prize due and the free spin takes it. In the list 2 rows
    // with F 60, the third draw settles the video spin: 3 gives the big prize, and 2 leaves it to
    // G, where 50 means 50 coins.
    const Case cases[] = {
        {"bl 1, n 0, F 95", 1, {}, {95, 50}, true, "", false, "75 coins"},
        {"bl 1, n 2, F 95: slot 4 out of reach", 1, kTwoOwned, {95, 50}, false, "50 coins", false, "75 coins"},
        {"bl 3, n 0, F 1", 3, {}, {1, 1}, true, "", false, "75 coins"},
        {"bl 3, n 0, F 60", 3, {}, {60, 99}, true, "", false, "75 coins"},
        {"bl 6, n 1, F 1", 6, {16}, {1, 1}, true, "", false, "75 coins"},
        {"bl 6, n 1, F 70", 6, {16}, {70, 30}, true, "", false, "75 coins"},
        {"bl 7, n 3, F 20, G 90", 7, kThreeOwned, {20, 90}, false, "25 coins", false, "50 coins"},
        {"bl 2, free on 50, n 6", 2, {16, 18, 7, 12, 13, 11}, {10, 5}, false, "50 coins", true, ""},
        {"bl 2, free on 75, r10 3", 2, {}, {60, 5, 3}, false, "75 coins", true, ""},
        {"bl 2, free on 75, r10 2, G 50", 2, {}, {60, 50, 2}, false, "75 coins", false, "50 coins"},
        {"bl 8, n 2, F 40, G 10", 8, kTwoOwned, {40, 10}, false, "50 coins", false, "25 coins"},
        {"bl 8, n 1: due", 8, {16}, {40, 10}, true, "", false, "75 coins"},
        {"bl 4, n 1, F 10, G 10", 4, {16}, {10, 10}, false, "25 coins", false, "75 coins"},
        {"bl 12, n 7, F 90", 12, {16, 18, 7, 12, 13, 11, 19}, {90, 1}, true, "", false, "75 coins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new die for each row keeps unused draws from leaking into the next one.
        ScriptedDice dice(c.draws);
        const BonusMachineOutcome o = bonus_machine::decide(progressWith(c.list, c.owned), dice);
        // Both spins on one cell would make the checks below meaningless, so this ends the test at
        // once.
        ASSERT_NE(o.free_index, o.video_index);
        EXPECT_EQ(isBig(freeStop(o)), c.freeBig) << describe(freeStop(o));
        EXPECT_EQ(isBig(videoStop(o)), c.videoBig) << describe(videoStop(o));
        // The coin text is compared only when the spin misses the big prize, since a big cell may
        // hold a gun, an outfit or 100 coins.
        if (!c.freeBig) {
            EXPECT_EQ(describe(freeStop(o)), c.freeCoins);
        }
        if (!c.videoBig) {
            EXPECT_EQ(describe(videoStop(o)), c.videoCoins);
        }
    }
}

// Runs 90 decisions (30 lists, 3 sets of owned guns) on the engine's own dice, seeded so that a
// failure repeats. The cooldown list % 9 covers 0 to 8, which reaches both sides of the
// six-machine limit for outfits.
TEST(BonusMachineOutcome, TheRowHoldsThreeCoinPrizesAndTheBigOneWithTwoDifferentStops) {
    ve::Random::seed(77);
    EngineBonusMachineDice dice;
    for (int list = 1; list <= 30; ++list) {
        for (const std::set<int>& owned : {std::set<int>{}, kTwoOwned, std::set<int>{16, 18, 7, 12, 13, 11, 19}}) {
            const BonusMachineOutcome o = bonus_machine::decide(progressWith(list, owned, list % 9), dice);
            // A multiset ignores the shuffled order but still notices a coin prize that appears
            // twice.
            std::multiset<std::string> row;
            for (const BONUS_INF0& p : o.prizes) row.insert(isBig(p) ? "big" : describe(p));
            EXPECT_EQ(row, (std::multiset<std::string>{"25 coins", "50 coins", "75 coins", "big"})) << "list " << list;
            EXPECT_NE(o.free_index, o.video_index);
            EXPECT_TRUE(freeStop(o).first_win && !freeStop(o).second_win);
            EXPECT_TRUE(videoStop(o).second_win && !videoStop(o).first_win);
            // Deciding always counts the cooldown up by one, even if an outfit was won: list 10
            // goes in with 1 and comes out with 2. Only paying an outfit sets it back to 0.
            EXPECT_EQ(o.outfit_cooldown, list % 9 + 1);
            // Lists 1 and 2 may give slot 4 on the video spin without the test.
            if (list > 2 && !bonus_machine::big_prize_allowed(list, int(owned.size()))) {
                EXPECT_FALSE(isBig(freeStop(o)) || isBig(videoStop(o))) << "list " << list << " out of reach";
            }
        }
    }
}

// Each row checks both sides of a limit: on list 5 one owned gun still allows the big prize and
// two do not. From list 4 to 11 the limit grows by one gun every second list, and on list 12 even
// 18 owned guns are accepted.
TEST(BonusMachineOutcome, TheBigPrizeIsWithinReachByListNumberAndGunsOwned) {
    const struct {
        int list, mostOwned;
    } rows[] = {{1, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 4}, {11, 4}};
    for (const auto& r : rows) {
        EXPECT_TRUE(bonus_machine::big_prize_allowed(r.list, r.mostOwned)) << "list " << r.list;
        EXPECT_FALSE(bonus_machine::big_prize_allowed(r.list, r.mostOwned + 1)) << "list " << r.list;
    }
    EXPECT_TRUE(bonus_machine::big_prize_allowed(12, 18));
}

TEST(BonusMachineOutcome, OutfitsOnlyWhileOneIsLeftAndAlwaysOnceNoGunIsLeft) {
    std::set<int> allOutfits;
    for (int o = bonus_machine::kFirstOutfit; o <= bonus_machine::kLastOutfit; ++o) allOutfits.insert(o);
    std::set<int> allGunsOneOutfitLeft = allOutfits;
    // 10040 becomes the only outfit still to be had, so any outfit in the second half of the test
    // must be this one.
    allGunsOneOutfitLeft.erase(10040);
    for (SHOP_ITEM gun : BlackList::getBlackListGuns()) allGunsOneOutfitLeft.insert(int(gun));

    for (int f : {1, 50, 95})
        for (int g : {1, 50, 95})
            for (int cooldown : {0, 3, 10}) {
                SCOPED_TRACE("F " + std::to_string(f) + " G " + std::to_string(g) + " c " + std::to_string(cooldown));
                // r10 draws of 10 would swap the gun for an outfit whenever one is left.
                ScriptedDice everyOutfitOwned({f, g, 10, 10, 10});
                // The loop runs over a member of a temporary outcome; binding the range to that
                // member keeps the whole outcome alive until the loop ends.
                for (const BONUS_INF0& p : bonus_machine::decide(progressWith(3, allOutfits, cooldown), everyOutfitOwned).prizes)
                    EXPECT_NE(p.type, BONUS_INF0::kOutfit) << describe(p);

                // Only F and G are scripted, so later draws answer their lowest value. The outfit
                // must therefore appear without a lucky draw, and with cooldown 0 as well, because
                // no gun remains.
                ScriptedDice noGunLeft({f, g});
                const BonusMachineOutcome o = bonus_machine::decide(progressWith(12, allGunsOneOutfitLeft, cooldown), noGunLeft);
                int outfits = 0;
                for (const BONUS_INF0& p : o.prizes) {
                    EXPECT_NE(p.type, BONUS_INF0::kGun);
                    if (p.type == BONUS_INF0::kOutfit) {
                        ++outfits;
                        EXPECT_EQ(p.outfit, SHOP_ITEM(10040));
                    }
                }
                // Exactly one cell may change to an outfit; the three coin cells stay as they are.
                EXPECT_EQ(outfits, 1);
            }
}

// Both conditions are tested at their edge: cooldown 6 with draw 6 swaps, while cooldown 5 with
// draw 10 and cooldown 6 with draw 5 keep the gun.
TEST(BonusMachineOutcome, AGunThatWinsSwapsForAnOutfitOnlyAfterSixMachinesAndALuckyDraw) {
    struct Case {
        int cooldown;
        int r10;
        bool outfit;
    };
    // bl 3, n 0: the free spin stops on slot 4 (gun 7).
    for (const Case c : {Case{5, 10, false}, Case{6, 6, true}, Case{6, 5, false}, Case{20, 10, true}}) {
        ScriptedDice dice({50, 50, c.r10});
        const BonusMachineOutcome o = bonus_machine::decide(progressWith(3, {}, c.cooldown), dice);
        EXPECT_EQ(freeStop(o).type, c.outfit ? BONUS_INF0::kOutfit : BONUS_INF0::kGun)
            << "cooldown " << c.cooldown << " r10 " << c.r10 << ": " << describe(freeStop(o));
        if (!c.outfit) {
            EXPECT_EQ(freeStop(o).gun, SHOP_ITEM(7));
        }
    }
}

TEST(BonusMachineOutcome, ASlotFourGunThatWinsNothingShowsAnyGunStillToBeHad) {
    const std::set<int> owned = {16};
    // bl 4, n 1, F 10 → 25 coins, G 50 → 75 coins; then the shown gun's index.
    for (int index = 0; index < 17; ++index) {
        // The third value picks the gun on show. Because the die rejects values out of range,
        // indexes 0 to 16 also prove that at least 17 guns can be picked with one owned.
        ScriptedDice dice({10, 50, index, 1});
        const BonusMachineOutcome o = bonus_machine::decide(progressWith(4, owned), dice);
        const BONUS_INF0* big = nullptr;
        for (const BONUS_INF0& p : o.prizes)
            if (isBig(p)) big = &p;
        ASSERT_NE(big, nullptr);
        ASSERT_EQ(big->type, BONUS_INF0::kGun);
        // Neither spin stops here, so this gun is only for show, yet it must still be one the
        // player could win.
        EXPECT_FALSE(big->first_win || big->second_win);
        const auto& list = BlackList::getBlackListGuns();
        EXPECT_NE(std::find(list.begin(), list.end(), big->gun), list.end()) << "gun " << int(big->gun);
        EXPECT_FALSE(owned.count(int(big->gun)));
    }
}

// The ownership function is left empty, and calling an empty std::function throws, so decide() has
// to test it first. A negative cooldown counts as 0, which is why -40 comes out as 1.
TEST(BonusMachineOutcome, BadProgressStillGivesAMachine) {
    BonusMachineInput in;  // no guns, no ownership test
    in.list = -5;
    in.outfit_cooldown = -40;
    ScriptedDice dice({100, 100});
    const BonusMachineOutcome o = bonus_machine::decide(in, dice);
    EXPECT_NE(o.free_index, o.video_index);
    EXPECT_GE(o.free_index, 0);
    EXPECT_GE(o.video_index, 0);
    EXPECT_EQ(o.outfit_cooldown, 1);
}

// ---- the kept machine ------------------------------------------------------

class PendingMachineTest : public FreshFolder {
protected:
    // The base set-up runs first; seeding again for each test keeps its random sequence
    // independent of the tests run before it.
    void SetUp() override {
        FreshFolder::SetUp();
        ve::Random::seed(5);
    }
    static int coins() { return Game::getCoins(); }
    // The die lives only for this call, so everything the machine will pay has to be settled
    // during the claim.
    static PendingBonusMachine claim(std::deque<int> draws = {}) {
        ScriptedDice dice(std::move(draws));
        return PendingBonusMachine::claim(BlackList::getBlackListGuns(), dice);
    }
    static void defeatWholeList() {
        for (const BlackListEntry& e : shop()->get_all_black_list_items()) shop()->set_enemy_defeated(e.enemy_type);
    }
};

TEST_F(PendingMachineTest, TheClaimKeepsTheMachineOnDiskAndMovesToTheNextList) {
    defeatWholeList();
    // A boss other than 0 and a cooldown of 4 are stored first, so the later checks for 0 and 5
    // can only pass if the claim wrote them.
    Game::setPreviousBoss(20006);
    SPUserDefault::getInstance()->setIntegerForKey(PendingBonusMachine::kOutfitCooldownKey, 4);
    const PendingBonusMachine machine = claim({95, 50});
    EXPECT_EQ(machine.list, 2);
    EXPECT_EQ(shop()->get_current_blacklist_num(), 2);
    for (const BlackListEntry& e : shop()->get_all_black_list_items()) EXPECT_FALSE(e.defeated);

    // A new launch (nothing flushed after the claim) finds the machine.
    ve::UserDefault::reset();
    // The shop holds its state in memory, so it must be read again after the store is reset;
    // otherwise the list number checked later could be a leftover.
    shop()->preload();
    const auto kept = PendingBonusMachine::load();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->text(), machine.text());
    EXPECT_EQ(SPUserDefault::getInstance()->getIntegerForKey(PendingBonusMachine::kOutfitCooldownKey, 0), 5);
    // The default of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(SPUserDefault::getInstance()->getFloatForKey("previousBoss", -1), 0);

    // A second claim of the same reward answers the kept machine and moves nothing.
    EXPECT_EQ(claim({1, 1}).text(), machine.text());
    EXPECT_EQ(shop()->get_current_blacklist_num(), 2);
}

// Builds by hand what a claim leaves behind when it stops between saving the machine and moving
// the list, then lets finish_claim() complete it.
TEST_F(PendingMachineTest, AClaimCutShortBeforeTheListMovedIsFinishedOnce) {
    defeatWholeList();
    ScriptedDice dice({95, 50});
    PendingBonusMachine machine;
    machine.list = shop()->get_current_blacklist_num() + 1;
    machine.outcome = bonus_machine::decide(progressWith(machine.list, {}), dice);
    machine.save();  // the list did not move before the kill
    relaunch();
    const auto kept = PendingBonusMachine::load();
    ASSERT_TRUE(kept);
    // Calling it twice proves that it moves to the machine's own list number and does not simply
    // add one: from list 1 both calls must end on 2, never on 3.
    kept->finish_claim();
    kept->finish_claim();
    EXPECT_EQ(shop()->get_current_blacklist_num(), machine.list);
}

TEST_F(PendingMachineTest, EachSpinPaysOnceAcrossLaunches) {
    defeatWholeList();
    const PendingBonusMachine machine = claim({95, 50});  // bl 2: free on slot 4 (gun), video 75 coins
    // These are copies from the machine in memory and never change, so a refused second payment
    // must come from the kept record.
    const BONUS_INF0 first = freeStop(machine.outcome), second = videoStop(machine.outcome);
    ASSERT_EQ(first.type, BONUS_INF0::kGun);
    ASSERT_EQ(second.coins, 75);
    const int before = coins();

    EXPECT_TRUE(bonus_machine::pay(first));
    EXPECT_TRUE(shop()->is_item_purchased(first.gun));
    EXPECT_EQ(shop()->get_item_selected(SHOP_ITEMS_CATEGORY_GUNS), first.gun);
    EXPECT_FALSE(bonus_machine::pay(first)) << "the free spin again";
    relaunch();
    EXPECT_FALSE(bonus_machine::pay(first)) << "the free spin after a new launch";
    EXPECT_TRUE(bonus_machine::pay(second));
    EXPECT_FALSE(bonus_machine::pay(second));
    relaunch();
    EXPECT_FALSE(bonus_machine::pay(second));
    // The gun adds no coins and the repeated payments were refused, so four calls for the free
    // spin and the video spin together add just 75.
    EXPECT_EQ(coins(), before + 75);
    EXPECT_TRUE(PendingBonusMachine::load()->both_paid());
}

// No machine is claimed here; the prize is made by hand and marked as the free spin's win. The
// defaults in the last two reads, -1 and true, differ from the expected values, so a missing entry
// would fail too.
TEST_F(PendingMachineTest, AnOutfitIsOwnedWornAndRestartsTheCooldown) {
    SPUserDefault::getInstance()->setIntegerForKey(PendingBonusMachine::kOutfitCooldownKey, 7);
    SPUserDefault::getInstance()->setBoolForKey(PendingBonusMachine::kFakeOutfitKey, true);
    BONUS_INF0 outfit;
    outfit.type = BONUS_INF0::kOutfit;
    outfit.outfit = SHOP_ITEM(10041);
    outfit.first_win = true;
    EXPECT_TRUE(bonus_machine::pay(outfit));
    EXPECT_TRUE(shop()->is_item_purchased(SHOP_ITEM(10041)));
    EXPECT_EQ(shop()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS), SHOP_ITEM(10041));
    EXPECT_EQ(SPUserDefault::getInstance()->getIntegerForKey(PendingBonusMachine::kOutfitCooldownKey, -1), 0);
    EXPECT_FALSE(SPUserDefault::getInstance()->getBoolForKey(PendingBonusMachine::kFakeOutfitKey, true));
}

TEST_F(PendingMachineTest, KeptTextsThatDoNotReadBackAreDropped) {
    defeatWholeList();
    const std::string good = claim({95, 50}).text();
    ASSERT_TRUE(PendingBonusMachine::read(good));
    const auto machine = *PendingBonusMachine::read(good);
    // The same stop for both spins.
    const std::string sameStop = "bm1 2 0 0 0 1 1 1 0 -1 -1 25 0 0 0 -1 -1 50 1 1 0 -1 -1 75 0 0 0 -1 -1 100 0 0";
    // Each text breaks one rule: nothing at all, no format, a field too many, fields cut off, one
    // stop for both spins, or another tag in front of otherwise good fields. The last three are
    // complete in shape but hold values that cannot belong to a machine.
    for (const std::string& bad :
         {std::string(""), std::string("garbage"), good + " 7", std::string("bm1 2 0 0 0"), sameStop,
          std::string("bm2") + good.substr(3),
          // a coin prize of 5000
          std::string("bm1 2 0 0 0 0 1 1 0 -1 -1 5000 1 0 0 -1 -1 50 0 1 0 -1 -1 75 0 0 0 -1 -1 100 0 0"),
          // a video paid before its video was watched
          std::string("bm1 2 1 0 1 0 1 1 0 -1 -1 25 1 0 0 -1 -1 50 0 1 0 -1 -1 75 0 0 0 -1 -1 100 0 0"),
          // a gun prize holding no gun
          std::string("bm1 2 0 0 0 0 1 1 1 999 -1 0 1 0 0 -1 -1 50 0 1 0 -1 -1 75 0 0 0 -1 -1 100 0 0")}) {
        EXPECT_FALSE(PendingBonusMachine::read(bad)) << bad;
        // The same text also goes through the store, so load() is held to the same rules as
        // read().
        SPUserDefault::getInstance()->setStringForKey(PendingBonusMachine::kKey, bad);
        EXPECT_FALSE(PendingBonusMachine::load()) << bad;
    }
    EXPECT_EQ(machine.list, 2);
}

} // namespace

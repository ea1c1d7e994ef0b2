/*
 * Decides one round of the bonus machine: four prizes, the one the free spin wins and the one the
 * video spin wins. A Decision counts the black-list guns owned, draws both spins on the unshuffled
 * slots, fills slot 4 with a gun, an outfit or coins, and only then shuffles. Winners travel as
 * flags on the prizes, because their positions are not known before the shuffle. All chance comes
 * from the BonusMachineDice, so adding, dropping or reordering a draw changes the result for the
 * same dice.
 */
#include "progression/BonusMachineRules.h"

#include <algorithm>
#include <ctime>

#include "engine/base/Random.h"

namespace {

// The four cells before the shuffle; kBig is the big-prize cell.
enum Slot : int { k25 = 0, k50 = 1, k75 = 2, kBig = 3 };
// Indexed by Slot. The 100 coins of slot 4 survive only when there is neither a gun nor an outfit
// left to give.
constexpr int kSlotCoins[] = {25, 50, 75, 100};

// The highest list number on which the big prize stays out of reach for a
// player owning more than `owned` black-list guns; from list 12 on anything goes.
struct Allowance {
    int last_list;
    int max_owned;
};
constexpr Allowance kAllowances[] = {{3, 0}, {5, 1}, {7, 2}, {9, 3}, {11, 4}};

// A player owning `owned` guns is due the big prize from this list on.
struct DueRow {
    int owned;
    int from_list;
};
// Owning 2 guns, the player is due from list 10 on; with none or more than 5 no row matches. Each
// row also lies within what kAllowances permits, so a due free spin really lands on slot 4.
constexpr DueRow kDue[] = {{1, 6}, {2, 10}, {3, 15}, {4, 21}, {5, 27}};

// The guns slot 4 may offer while few black-list guns are owned.
const std::vector<SHOP_ITEM>& short_list(int owned) {
    static const std::vector<SHOP_ITEM> lists[] = {
        {SHOP_ITEM(7)},
        {SHOP_ITEM(7), SHOP_ITEM(16), SHOP_ITEM(18)},
        {SHOP_ITEM(16), SHOP_ITEM(18), SHOP_ITEM(7), SHOP_ITEM(13)},
        {SHOP_ITEM(16), SHOP_ITEM(18), SHOP_ITEM(7), SHOP_ITEM(12), SHOP_ITEM(13), SHOP_ITEM(11)},
    };
    return lists[std::min(std::max(owned, 0), 3)];  // 3 and 4 owned share the last list
}
constexpr int kShortListsUpTo = 4;  // from 5 owned guns on, every black-list gun

template <class T>
void shuffled(std::vector<T>& list, BonusMachineDice& dice) {
    // Each shuffle takes a seed of its own from the dice, even for an empty list.
    ve::MinStdRand generator(dice.shuffleSeed());
    std::shuffle(list.begin(), list.end(), generator);
}

class Decision {
public:
    Decision(const BonusMachineInput& input, BonusMachineDice& dice) : in_(input), dice_(dice) {
        // Only black-list guns count here; outfits and other items do not move the odds.
        for (SHOP_ITEM gun : in_.black_list_guns)
            if (owns(gun)) ++owned_;
    }

    BonusMachineOutcome run() {
        // f settles the free spin and g the video spin. Both are drawn up front, whether or not
        // the spins end up using them.
        const int f = dice_.draw(1, 100);
        const int g = dice_.draw(1, 100);
        const SHOP_ITEM gun = gunCandidate();
        const SHOP_ITEM outfit = outfitCandidate();

        bool drewBig = false;
        const Slot first = freeSpin(f, drewBig);
        // Depends on the free spin's result and never picks the same slot, so the two wins are
        // always two different prizes.
        const Slot second = videoSpin(first, drewBig, g);

        std::vector<BONUS_INF0> prizes;
        for (int slot = k25; slot <= kBig; ++slot) prizes.push_back(coinPrize(kSlotCoins[slot]));
        if (gun != SHOP_ITEM_NONE) prizes[kBig] = gunPrize(gun);
        prizes[first].first_win = true;
        prizes[second].second_win = true;

        BONUS_INF0& big = prizes[kBig];
        const bool bigWins = big.first_win || big.second_win;
        if (big.type == BONUS_INF0::kGun && !bigWins) big.gun = displayGun(big.gun);

        BonusMachineOutcome out;
        // Counts this round as well: 0 or a negative input becomes 1. The count also rises in a
        // round that places an outfit.
        out.outfit_cooldown = std::max(in_.outfit_cooldown, 0) + 1;
        const int c = out.outfit_cooldown;
        if (outfit != SHOP_ITEM_NONE) {
            // A gun that was won gives way only from a count of 7 on, and then half the time; the
            // die is not rolled before that. A gun merely on show gives way on a 9 or 10 from a
            // count of 3 on, but its die is rolled at any count. Coins always give way.
            bool replace = false;
            if (big.type == BONUS_INF0::kGun && bigWins)
                replace = c > 6 && dice_.draw(1, 10) > 5;
            else if (big.type == BONUS_INF0::kGun)
                replace = dice_.draw(1, 10) > 8 && c > 2;
            else
                replace = true;
            // The win flags are handed over to the outfit; without them a spin that won slot 4
            // would have no winner after the shuffle.
            if (replace) big = outfitPrize(outfit, big.first_win, big.second_win);
        }

        shuffled(prizes, dice_);
        for (int i = 0; i < int(prizes.size()); ++i) {
            out.prizes[i] = prizes[i];
            if (prizes[i].first_win) out.free_index = i;
            if (prizes[i].second_win) out.video_index = i;
        }
        return out;
    }

private:
    // Without an ownership function the player counts as owning nothing.
    bool owns(SHOP_ITEM item) const { return in_.owned && in_.owned(item); }
    int list() const { return in_.list; }
    bool allowed() const { return bonus_machine::big_prize_allowed(list(), owned_); }

    SHOP_ITEM gunCandidate() {
        std::vector<SHOP_ITEM> guns;
        if (owned_ <= kShortListsUpTo) {
            for (SHOP_ITEM gun : short_list(owned_))
                if (!owns(gun)) guns.push_back(gun);
        } else {
            guns = in_.black_list_guns;
        }
        shuffled(guns, dice_);
        // The full black list was not filtered above, so owned guns are skipped here. If none is
        // left, slot 4 gets no gun.
        for (SHOP_ITEM gun : guns)
            if (!owns(gun)) return gun;
        return SHOP_ITEM_NONE;
    }

    SHOP_ITEM outfitCandidate() {
        std::vector<SHOP_ITEM> outfits;
        for (int item = bonus_machine::kFirstOutfit; item <= bonus_machine::kLastOutfit; ++item)
            outfits.push_back(SHOP_ITEM(item));
        shuffled(outfits, dice_);
        for (SHOP_ITEM outfit : outfits)
            if (!owns(outfit)) return outfit;
        return SHOP_ITEM_NONE;
    }

    bool due() const {
        for (const DueRow& row : kDue)
            if (owned_ == row.owned && list() >= row.from_list) return true;
        return false;
    }

    // `drewBig` tells the video spin that the draw fell on slot 4, even when
    // slot 4 was out of reach and coins were given instead.
    Slot freeSpin(int f, bool& drewBig) const {
        Slot slot;
        // Up to list 2 the odds are 45, 45 and 10 percent for 50 coins, 75 coins and slot 4; the
        // last branch gives 30, 30, 25 and 15 percent over all four slots.
        if (list() <= 2)
            slot = f <= 45 ? k50 : f <= 90 ? k75 : kBig;
        else if (owned_ == 0 || due())
            slot = kBig;
        else
            slot = f <= 30 ? k25 : f <= 60 ? k50 : f <= 85 ? k75 : kBig;
        drewBig = slot == kBig;
        // drewBig is set before this swap. On list 4 with 2 guns owned, f = 95 draws slot 4, which
        // is out of reach, so the free spin gives 50 coins and the video spin then gives 75.
        if (slot == kBig && !allowed()) slot = list() <= 5 ? k50 : k25;
        return slot;
    }

    // The big prize when in reach, else `instead`.
    Slot bigOr(Slot instead) const { return allowed() ? kBig : instead; }

    Slot videoSpin(Slot first, bool drewBig, int g) {
        const bool early = list() <= 5;
        // Also keeps kBig out of the switch, so its default case is k75 alone.
        if (drewBig) return k75;
        switch (first) {
        case k25:
            if (g <= 20) return early ? k75 : k50;
            if (g <= 75) return k75;
            return bigOr(k50);
        case k50:
            // Up to list 2 the video gives slot 4 without asking allowed().
            if (list() <= 2) return kBig;
            if (g <= 20) return early ? k75 : k25;
            if (g <= 75) return k75;
            return bigOr(early ? k75 : k25);
        default:  // k75
            // An 8 in 10 chance of slot 4. This extra die is rolled only up to list 2; on a 1 or 2
            // the choice falls to g as on later lists.
            if (list() <= 2 && dice_.draw(1, 10) > 2) return kBig;
            if (g <= 20) return early ? k50 : k25;
            if (g <= 75) return k50;
            return bigOr(early ? k50 : k25);
        }
    }

    // Slot 4's gun won nothing: it shows any black-list gun still to be had.
    SHOP_ITEM displayGun(SHOP_ITEM candidate) {
        std::vector<SHOP_ITEM> unowned;
        for (SHOP_ITEM gun : in_.black_list_guns)
            if (!owns(gun)) unowned.push_back(gun);
        // The candidate can come from the fixed short lists, so it may exist even when no
        // black-list gun is left.
        if (unowned.empty()) return candidate;
        shuffled(unowned, dice_);
        return unowned[dice_.draw(0, int(unowned.size()) - 1)];
    }

    static BONUS_INF0 coinPrize(int coins) {
        BONUS_INF0 prize;
        prize.type = BONUS_INF0::kCoins;
        prize.coins = coins;
        return prize;
    }
    static BONUS_INF0 gunPrize(SHOP_ITEM gun) {
        BONUS_INF0 prize;
        prize.type = BONUS_INF0::kGun;
        prize.gun = gun;
        return prize;
    }
    static BONUS_INF0 outfitPrize(SHOP_ITEM outfit, bool first, bool second) {
        BONUS_INF0 prize;
        prize.type = BONUS_INF0::kOutfit;
        prize.outfit = outfit;
        prize.first_win = first;
        prize.second_win = second;
        return prize;
    }

    const BonusMachineInput& in_;
    BonusMachineDice& dice_;
    int owned_ = 0;
};

} // namespace

// Both ends have to be possible results: displayGun draws an index from 0 to size - 1.
int EngineBonusMachineDice::draw(int lo, int hi) { return ve::Random::intRange(lo, hi); }

uint32_t EngineBonusMachineDice::shuffleSeed() {
    // A seeded run must replay the same machine.
    if (ve::Random::isSeeded()) return uint32_t(ve::Random::intRange(1, 2147483646));
    return uint32_t(std::time(nullptr));
}

namespace bonus_machine {

bool big_prize_allowed(int list, int owned) {
    for (const Allowance& row : kAllowances)
        if (list <= row.last_list) return owned <= row.max_owned;
    return true;
}

BonusMachineOutcome decide(const BonusMachineInput& input, BonusMachineDice& dice) {
    return Decision(input, dice).run();
}

} // namespace bonus_machine

#pragma once
// What the bonus machine of a completed black list pays, decided in full
// before it spins: four prizes (25, 50 and 75 coins and a big prize: a
// black-list gun, an outfit or 100 coins) and which of them the free spin and
// the video spin stop on. The spins only show the decision.
//
// Pure rules: the player's progress comes in as BonusMachineInput and every
// draw through BonusMachineDice, so a test can fix each one. Nothing here
// touches the stores.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "progression/Shop.h"

// One prize, passed by value.
struct BONUS_INF0 {
    int type = -1;                       // kCoins, kGun or kOutfit
    SHOP_ITEM gun = SHOP_ITEM_NONE;      // the gun of a gun prize
    SHOP_ITEM outfit = SHOP_ITEM_NONE;   // the outfit of an outfit prize
    int coins = 0;                       // the amount of a coin prize
    bool first_win = false;              // the free spin stops here
    bool second_win = false;             // the video spin stops here

    static constexpr int kCoins = 0, kGun = 1, kOutfit = 2;
    bool operator==(const BONUS_INF0&) const = default;
};

// Every draw the decision makes. The game's dice use the engine's shared
// generator for the draws and the clock (or, in a seeded run, the shared
// generator) for the shuffles' seeds.
class BonusMachineDice {
public:
    virtual ~BonusMachineDice() = default;
    // A whole number drawn uniformly from [lo, hi].
    virtual int draw(int lo, int hi) = 0;
    // The seed of one list shuffle.
    virtual uint32_t shuffleSeed() = 0;
};

class EngineBonusMachineDice : public BonusMachineDice {
public:
    int draw(int lo, int hi) override;
    uint32_t shuffleSeed() override;
};

struct BonusMachineInput {
    int list = 1;                              // the black-list number (bl)
    std::vector<SHOP_ITEM> black_list_guns;    // the guns the boss list pays, in their order
    std::function<bool(SHOP_ITEM)> owned;      // whether the player owns an item
    int outfit_cooldown = 0;                   // "slots_outfis_cooldown" before this machine
};

struct BonusMachineOutcome {
    std::array<BONUS_INF0, 4> prizes{};  // in the order the row shows them
    int free_index = -1;                 // the prize the free spin stops on
    int video_index = -1;                // the prize the video spin stops on
    int outfit_cooldown = 0;             // the value to store for "slots_outfis_cooldown"
};

namespace bonus_machine {

// Outfits the big prize may be: 10036 to 10044.
inline constexpr int kFirstOutfit = 10036, kLastOutfit = 10044;

// Whether the big prize may be won with `owned` of the black-list guns
// owned on list `list`.
bool big_prize_allowed(int list, int owned);

// The whole decision: two draws F and G of 1..100, fresh 1..10 draws where
// the rules name one, and the shuffles. A bad input (no black-list guns, no
// ownership test) still gives four coin prizes and two different stops.
BonusMachineOutcome decide(const BonusMachineInput& input, BonusMachineDice& dice);

} // namespace bonus_machine

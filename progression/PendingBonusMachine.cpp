/*
 * Keeps a decided bonus machine as one line of text in the settings store and pays its two spins
 * against that record. claim or keepForCurrentList decides the prizes and saves them, load reads
 * them back through strict checks, and pay consults the paid marks, hands over the prize and saves
 * the new mark. The stored text is the shared state, so pay updates it and not a machine object
 * the caller holds. A finished machine has to be removed with clear, or the next claim returns it
 * again.
 */
#include "progression/PendingBonusMachine.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "progression/ShopManager.h"

namespace {

// The first word of the text. If the order or number of fields changes, the tag has to change too,
// or old texts could be read into the wrong fields.
constexpr const char* kTextTag = "bm1";
// No prize of the machine pays more; a larger stored amount is damage.
constexpr int kMostCoins = 100;

SPUserDefault& store() { return *SPUserDefault::getInstance(); }

bool valid_prize(const BONUS_INF0& p) {
    switch (p.type) {
    case BONUS_INF0::kCoins: return p.coins > 0 && p.coins <= kMostCoins;
    case BONUS_INF0::kGun: return Shop::is_gun(p.gun);
    case BONUS_INF0::kOutfit: return Shop::is_outfit(p.outfit);
    default: return false;
    }
}

bool valid(const PendingBonusMachine& m) {
    const BonusMachineOutcome& o = m.outcome;
    if (o.free_index < 0 || o.free_index > 3 || o.video_index < 0 || o.video_index > 3) return false;
    // The spins must stop on different prizes, so no prize can carry both win marks.
    if (o.free_index == o.video_index || m.list < 1) return false;
    for (int i = 0; i < 4; ++i) {
        const BONUS_INF0& p = o.prizes[i];
        if (!valid_prize(p) || p.first_win != (i == o.free_index) || p.second_win != (i == o.video_index))
            return false;
    }
    // Paid marks follow the spins' order.
    return (!m.video_earned || m.free_paid) && (!m.video_paid || m.video_earned);
}

BonusMachineInput progress(const std::vector<SHOP_ITEM>& blackListGuns, int list) {
    BonusMachineInput in;
    in.list = list;
    in.black_list_guns = blackListGuns;
    in.owned = [](SHOP_ITEM item) { return ShopManager::getInstance()->is_item_purchased(item); };
    in.outfit_cooldown = store().getIntegerForKey(PendingBonusMachine::kOutfitCooldownKey, 0);
    return in;
}

// Stores the new cooldown beside the machine. Deciding twice would feed the first result's
// cooldown into the second decision, which is why claim looks for a kept machine first.
PendingBonusMachine decideAndKeep(const std::vector<SHOP_ITEM>& blackListGuns, int list, BonusMachineDice& dice) {
    PendingBonusMachine machine;
    machine.list = list;
    machine.outcome = bonus_machine::decide(progress(blackListGuns, list), dice);
    store().setIntegerForKey(PendingBonusMachine::kOutfitCooldownKey, machine.outcome.outfit_cooldown);
    machine.save();
    return machine;
}

} // namespace

// Writes 32 words: the tag, seven machine fields and six for each of the four prizes. read takes
// them in this same order, so the two have to change together.
std::string PendingBonusMachine::text() const {
    std::ostringstream out;
    out << kTextTag << ' ' << list << ' ' << free_paid << ' ' << video_earned << ' ' << video_paid << ' '
        << outcome.free_index << ' ' << outcome.video_index << ' ' << outcome.outfit_cooldown;
    for (const BONUS_INF0& p : outcome.prizes)
        out << ' ' << p.type << ' ' << int(p.gun) << ' ' << int(p.outfit) << ' ' << p.coins << ' ' << p.first_win
            << ' ' << p.second_win;
    return out.str();
}

std::optional<PendingBonusMachine> PendingBonusMachine::read(const std::string& text) {
    std::istringstream in(text);
    std::string tag;
    PendingBonusMachine m;
    in >> tag >> m.list >> m.free_paid >> m.video_earned >> m.video_paid >> m.outcome.free_index >>
        m.outcome.video_index >> m.outcome.outfit_cooldown;
    for (BONUS_INF0& p : m.outcome.prizes) {
        int gun = 0, outfit = 0;
        in >> p.type >> gun >> outfit >> p.coins >> p.first_win >> p.second_win;
        p.gun = SHOP_ITEM(gun);
        p.outfit = SHOP_ITEM(outfit);
    }
    std::string rest;
    // The failure test comes before the attempt to read one more word, since that attempt is
    // expected to fail at the end of a good text. A flag other than 0 or 1 already fails the
    // extraction.
    if (tag != kTextTag || in.fail() || (in >> rest) || !valid(m)) return std::nullopt;
    return m;
}

std::optional<PendingBonusMachine> PendingBonusMachine::load() {
    const std::string text = store().getStringForKey(kKey, "");
    if (text.empty()) return std::nullopt;
    std::optional<PendingBonusMachine> machine = read(text);
    if (!machine) {
        ve::log("bonus machine: the kept machine does not read back, dropped");
        clear();
    }
    return machine;
}

void PendingBonusMachine::save() const { store().setStringForKey(kKey, text()); }

void PendingBonusMachine::clear() { store().removeValue(kKey); }

PendingBonusMachine PendingBonusMachine::claim(const std::vector<SHOP_ITEM>& blackListGuns, BonusMachineDice& dice) {
    if (std::optional<PendingBonusMachine> kept = load()) {
        kept->finish_claim();
        return *kept;
    }
    ShopManager* shop = ShopManager::getInstance();
    // The next list takes the next number; the machine is decided on it.
    const int current = shop->get_current_blacklist_num();
    // At INT_MAX the number stays as it is, since adding one would overflow.
    const int next = current < INT_MAX ? current + 1 : current;
    Game::setPreviousBoss(0);
    PendingBonusMachine machine = decideAndKeep(blackListGuns, next, dice);
    // On disk before the list moves on: a kill in between finds the machine
    // and finishes the claim, never the new list without its machine.
    ve::UserDefault::getInstance()->flush();
    shop->generate_new_black_list_items();
    return machine;
}

PendingBonusMachine PendingBonusMachine::keepForCurrentList(const std::vector<SHOP_ITEM>& blackListGuns,
                                                            BonusMachineDice& dice) {
    // At least 1, because a machine with a lower list number would be refused by valid when it is
    // read back.
    const int list = std::max(ShopManager::getInstance()->get_current_blacklist_num(), 1);
    return decideAndKeep(blackListGuns, list, dice);
}

void PendingBonusMachine::finish_claim() const {
    ShopManager* shop = ShopManager::getInstance();
    // A machine for list 5 moves a shop at 4 onward, but leaves a shop at 5 alone, so repeating
    // the call does not skip a list.
    if (shop->get_current_blacklist_num() >= list) return;
    Game::setPreviousBoss(0);
    shop->generate_new_black_list_items();
}

// A prize with neither win mark reads as unpaid, so pay needs the marked prize from the outcome to
// recognise a repeat.
bool PendingBonusMachine::paid(const BONUS_INF0& prize) const {
    return (prize.first_win && free_paid) || (prize.second_win && video_paid);
}

namespace bonus_machine {

bool pay(const BONUS_INF0& prize) {
    std::optional<PendingBonusMachine> kept = PendingBonusMachine::load();
    if (kept && kept->paid(prize)) {
        ve::log("bonus machine: that spin was paid already");
        return false;
    }
    ShopManager* shop = ShopManager::getInstance();
    switch (prize.type) {
    case BONUS_INF0::kCoins: Game::addCoins(prize.coins); break;
    case BONUS_INF0::kGun:
    case BONUS_INF0::kOutfit: {
        const SHOP_ITEM item = prize.type == BONUS_INF0::kGun ? prize.gun : prize.outfit;
        // Ownership comes before the paid mark. If the process ends between them, the next attempt
        // finds the item owned and just selects it again.
        if (!shop->is_item_purchased(item)) shop->set_item_purchase(item);
        shop->set_item_selected(item);
        if (prize.type == BONUS_INF0::kOutfit) {
            store().setIntegerForKey(PendingBonusMachine::kOutfitCooldownKey, 0);
            store().setBoolForKey(PendingBonusMachine::kFakeOutfitKey, false);
        }
        break;
    }
    // An unknown type leaves before any mark is saved, so the spin stays unpaid.
    default: return false;
    }
    // Without a kept machine the prize is still paid, but nothing records it. A caller holding its
    // own machine object must not save it afterwards with old flags, as that would erase the mark.
    if (kept) {
        if (prize.first_win) kept->free_paid = true;
        // Both flags are set because valid refuses a paid video spin that was not earned. It also
        // refuses an earned one while the free spin is unpaid, so the free spin has to be paid
        // first.
        if (prize.second_win) kept->video_earned = kept->video_paid = true;
        kept->save();
    }
    return true;
}

} // namespace bonus_machine

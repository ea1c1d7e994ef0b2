#pragma once
// The bonus machine a completed black list earned, kept in the scrambled store
// from the claim until the machine ends, so that a machine cut short (the
// process killed during a spin) comes back at the next launch with the same
// prizes and pays each spin exactly once.
//
// Durability: the claim writes the machine to disk before it moves the shop
// to the next list; a coin prize and its paid mark are written in the same
// frame's store snapshot, so a kill leaves both or neither; a gun or outfit
// is owned in the shop's record first and its paid mark follows, and paying
// it again only selects what is already owned. Game thread only.
#include <optional>
#include <string>
#include <vector>

#include "progression/BonusMachineRules.h"

struct PendingBonusMachine {
    BonusMachineOutcome outcome;
    int list = 0;               // the black-list number the machine was decided on
    bool free_paid = false;     // the free spin's prize was paid
    bool video_earned = false;  // the video was watched: the second spin is owed
    bool video_paid = false;    // the video spin's prize was paid

    // The store key of the kept machine.
    static constexpr const char* kKey = "bonus_machine_pending";
    // Stored keys this machine shares with the main scene.
    static constexpr const char* kOutfitCooldownKey = "slots_outfis_cooldown";
    static constexpr const char* kFakeOutfitKey = "slots_fake_outfit";

    // The kept machine, or none. A kept text that does not read back as a
    // machine logs one line and is dropped.
    static std::optional<PendingBonusMachine> load();
    void save() const;
    static void clear();

    // Claims the reward of the current (completed) black list: decides the
    // machine for the next list number, stores "previousBoss" 0 and the raised
    // "slots_outfis_cooldown" with it, writes the store to disk, then moves the
    // shop to the next list. A machine already kept is finished and kept
    // instead of deciding another.
    static PendingBonusMachine claim(const std::vector<SHOP_ITEM>& blackListGuns, BonusMachineDice& dice);
    // Decides a machine for the list shown now without moving the list (a
    // machine opened without a claim), keeps it and answers it.
    static PendingBonusMachine keepForCurrentList(const std::vector<SHOP_ITEM>& blackListGuns,
                                                 BonusMachineDice& dice);
    // Finishes a claim that was cut short after the machine was kept: the shop
    // moves on to this machine's list.
    void finish_claim() const;

    // Whether the spin that stops on `prize` (its first_win or second_win)
    // has been paid.
    bool paid(const BONUS_INF0& prize) const;
    bool both_paid() const { return free_paid && video_paid; }

    // Text form, for the store; `read` answers none for anything else.
    std::string text() const;
    static std::optional<PendingBonusMachine> read(const std::string& text);
};

namespace bonus_machine {

// Pays `prize` once: a coin prize adds its coins; a gun or outfit prize is
// owned when it is not, and selected; an outfit also resets
// "slots_outfis_cooldown" and "slots_fake_outfit". The kept machine records
// the spin as paid in the same frame. False when the kept machine says that
// spin was paid already (nothing happens then).
bool pay(const BONUS_INF0& prize);

} // namespace bonus_machine

// What coins buy: whether a page can unlock, and which item the random draw hands out.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "progression/ShopUnlocking.h"
#include "shop_fresh_folder.h"

namespace {

using ShopUnlockingTest = FreshFolder;

// A set drops order and repeats, so the expectations say which items can be drawn, not in what
// order or how often they are listed.
std::set<int> as_set(const std::vector<SHOP_ITEM>& items) { return {items.begin(), items.end()}; }

// Records each item as bought in the shared ShopManager. Purchases add up across calls, which the
// tests below use to fill a page in steps.
void own(const std::vector<int>& items) {
    for (int item : items) ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(item));
}

} // namespace

TEST_F(ShopUnlockingTest, FirstDrawsOfAPageAreScripted) {
    // `owned` holds only what is bought on top of the fresh state, so an empty list still leaves
    // whatever a new player starts with.
    struct Case { const char* what; int page; std::vector<int> owned; std::set<int> candidates; };
    const Case cases[] = {
        {"page 0, starting gun only", 0, {}, {10, 17}},
        {"page 0, gun 10 owned", 0, {10}, {9, 17, 5}},
        {"page 0, two owned without gun 10", 0, {17}, {10}},
        {"page 0, three owned", 0, {10, 9}, {17, 1, 2}},
        {"page 0, four owned: the plain draw", 0, {10, 9, 17}, {1, 5, 2, 8, 6}},
        {"pages without a button draw from page 0", 2, {}, {10, 17}},
        {"page 3, none owned", 3, {}, {33, 34, 30}},
        {"page 3, gun 33 owned", 3, {33}, {34, 30, 35}},
        {"page 3, another owned", 3, {34}, {32, 33}},
        {"page 3, two owned", 3, {32, 33}, {35, 29, 34, 30, 28, 31, 36}},
        {"page 4, none owned", 4, {}, {41, 38, 43}},
        {"page 4, gun 43 owned", 4, {43}, {38, 40}},
        {"page 4, another owned", 4, {41}, {43, 37}},
        {"page 6, none owned", 6, {}, {57, 58, 55}},
        {"page 6, one owned", 6, {57}, {56, 59, 63}},
        {"page 7, none owned", 7, {}, {66, 65, 72}},
        {"page 7, one owned", 7, {72}, {70, 68, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: a purchase write still under way could put the file back after the
        // remove, and preload() would then read the previous case's guns.
        ASSERT_TRUE(velvo_test::waitForFileWrites());
        std::filesystem::remove(path(ShopDataModel::FILE_NAME));
        shop()->preload();
        // For {10, 9} on page 0 this makes two purchases, and the scripted answer is then {17, 1,
        // 2}.
        own(c.owned);
        EXPECT_EQ(as_set(ShopUnlocking::random_gun_candidates(SHOP_PAGE_TYPE(c.page))), c.candidates);
    }
}

TEST_F(ShopUnlockingTest, DrawIsACandidateAndNeedsThePrice) {
    std::set<int> drawn;
    // With two candidates at even odds, 200 draws miss one of them with a chance of about 2^-199,
    // so comparing whole sets does not make the test flaky.
    for (int i = 0; i < 200; ++i) drawn.insert(ShopUnlocking::draw_random_gun(SHOP_PAGE_TYPE(0), 250));
    EXPECT_EQ(drawn, (std::set<int>{10, 17}));

    // The price itself is enough and one coin less is not: 250 on page 0, 750 on page 3.
    EXPECT_EQ(ShopUnlocking::draw_random_gun(SHOP_PAGE_TYPE(0), 249), SHOP_ITEM_NONE);
    EXPECT_EQ(ShopUnlocking::draw_random_gun(SHOP_PAGE_TYPE(3), 749), SHOP_ITEM_NONE);
    EXPECT_NE(ShopUnlocking::draw_random_gun(SHOP_PAGE_TYPE(3), 750), SHOP_ITEM_NONE);

    own({55, 56, 57, 58, 59, 60, 61, 62, 63});  // page 6 complete
    EXPECT_TRUE(ShopUnlocking::random_gun_candidates(SHOP_PAGE_TYPE(6)).empty());
    // A complete page has nothing to hand out, so no amount of coins changes the answer.
    EXPECT_EQ(ShopUnlocking::draw_random_gun(SHOP_PAGE_TYPE(6), 100000), SHOP_ITEM_NONE);
}

TEST_F(ShopUnlockingTest, CanBuyNeedsCoinsAndAGunNotInTheRecord) {
    struct Case { int page; int coins; bool can; };
    // Pairs one coin apart pin the limit on pages 0 and 4. Page 8 refuses even 10000 coins, so
    // there the coins are not what decides.
    const Case cases[] = {{0, 250, true}, {0, 249, false}, {4, 500, true}, {4, 499, false}, {7, 750, true}, {8, 10000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ShopUnlocking::can_buy_new_gun(SHOP_PAGE_TYPE(c.page), c.coins), c.can) << c.page << " " << c.coins;

    // Gun 14 is owned by rule but not in the record: its page still counts as open.
    own({3, 15, 51, 48, 50, 54, 49, 52});
    EXPECT_TRUE(ShopUnlocking::can_buy_new_gun(SHOP_PAGE_TYPE(5), 250));
    // Once 14 is in the record too, the same 250 coins no longer open the page.
    own({14});
    EXPECT_FALSE(ShopUnlocking::can_buy_new_gun(SHOP_PAGE_TYPE(5), 250));
}

TEST_F(ShopUnlockingTest, OutfitDrawsUseTheirPageOrPageThree) {
    struct Case { int page; std::set<int> candidates; };
    // Pages 0 and 5 expect exactly the items of page 3, while 4 and 7 have nine of their own.
    const Case cases[] = {
        {3, {10018, 10019, 10020, 10021, 10022, 10023, 10024, 10025, 10026}},
        {0, {10018, 10019, 10020, 10021, 10022, 10023, 10024, 10025, 10026}},
        {5, {10018, 10019, 10020, 10021, 10022, 10023, 10024, 10025, 10026}},
        {4, {10027, 10028, 10029, 10030, 10031, 10032, 10033, 10034, 10035}},
        {7, {10054, 10055, 10056, 10057, 10058, 10059, 10060, 10061, 10062}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(as_set(ShopUnlocking::random_outfit_candidates(OUTFITS_PAGE_TYPE(c.page))), c.candidates) << c.page;

    // Eight of the nine page 3 outfits are owned, which leaves 10026 as the only candidate and
    // makes the random draw predictable.
    own({10018, 10019, 10020, 10021, 10022, 10023, 10024, 10025});
    EXPECT_EQ(ShopUnlocking::draw_random_outfit(OUTFITS_PAGE_TYPE(3), 500), 10026);
    EXPECT_EQ(ShopUnlocking::draw_random_outfit(OUTFITS_PAGE_TYPE(3), 499), SHOP_ITEM_NONE);
    EXPECT_EQ(ShopUnlocking::draw_random_outfit(OUTFITS_PAGE_TYPE(6), 749), SHOP_ITEM_NONE);
    EXPECT_TRUE(ShopUnlocking::can_buy_new_outfit(OUTFITS_PAGE_TYPE(3), 500));
    // Buying the last one closes the page: the same 500 coins that passed above are now refused by
    // both the check and the draw.
    own({10026});
    EXPECT_FALSE(ShopUnlocking::can_buy_new_outfit(OUTFITS_PAGE_TYPE(3), 500));
    EXPECT_EQ(ShopUnlocking::draw_random_outfit(OUTFITS_PAGE_TYPE(3), 500), SHOP_ITEM_NONE);
    EXPECT_FALSE(ShopUnlocking::can_buy_new_outfit(OUTFITS_PAGE_TYPE(2), 500));  // the empty page
}

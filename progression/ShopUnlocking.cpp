/*
 * Decides what a random unlock hands out, without taking coins or changing ownership. The
 * requested page is first mapped to a page that has a draw, then its items not owned become the
 * candidates, which for guns a scripted row may replace, and one of them is picked. Ownership is
 * asked of ShopManager at each call, so the result follows the latest purchase. The can_buy
 * methods look at the page as given, without that mapping.
 */
#include "progression/ShopUnlocking.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "engine/base/Random.h"
#include "progression/ShopManager.h"

namespace {

// A page's first draws are scripted so that a new player gets a fair gun.
struct ScriptedDraw {
    // Compared with the page after mapping, so a script for page 0 also serves the pages that fall
    // back to it.
    int page;
    // An exact count, not a minimum; a row stops applying as soon as another gun of the page is
    // owned.
    int owned_on_page;
    int condition_gun;       // 0: no condition
    bool condition_owned;    // the condition gun must be owned (true) or not (false)
    std::array<int, 5> guns; // 0 ends a shorter list
    bool not_owned_only;     // false: every listed gun is a candidate, owned or not
};

// Rows sharing a page and a count are told apart by their condition. With two guns of page 0
// owned, gun 10 among them, the draw is from those of 9, 17 and 5 not owned; without gun 10, only
// gun 10 is offered.
constexpr ScriptedDraw kScriptedDraws[] = {
    {0, 1, 0, false, {10, 17}, false},
    {0, 2, 10, true, {9, 17, 5}, true},
    {0, 2, 10, false, {10}, false},
    {0, 3, 0, false, {9, 10, 17, 1, 2}, true},
    {3, 0, 0, false, {33, 34, 30}, false},
    {3, 1, 33, true, {34, 30, 35}, true},
    {3, 1, 33, false, {32, 33}, false},
    {4, 0, 0, false, {41, 38, 43}, false},
    {4, 1, 43, true, {38, 40}, true},
    {4, 1, 43, false, {43, 37}, false},
    {6, 0, 0, false, {57, 58, 55}, false},
    {6, 1, 0, false, {56, 59, 63}, false},
    {7, 0, 0, false, {66, 65, 72}, false},
    {7, 1, 0, false, {70, 68, 64}, false},
};

SHOP_PAGE_TYPE gun_draw_page(SHOP_PAGE_TYPE page) {
    return (page == 3 || page == 4 || page == 6 || page == 7) ? page : SHOP_PAGE_TYPE(0);
}

OUTFITS_PAGE_TYPE outfit_draw_page(OUTFITS_PAGE_TYPE page) {
    return (page == 4 || page == 6 || page == 7) ? page : OUTFITS_PAGE_TYPE(3);
}

// Uses the manager's rule, so gun 14 counts as owned even when the record does not list it.
bool owned(SHOP_ITEM item) { return ShopManager::getInstance()->is_item_purchased(item); }

std::vector<SHOP_ITEM> not_owned(const std::vector<SHOP_ITEM>& items) {
    std::vector<SHOP_ITEM> left;
    std::copy_if(items.begin(), items.end(), std::back_inserter(left), [](SHOP_ITEM item) { return !owned(item); });
    return left;
}

// True when `items` holds one the record does not list.
bool any_locked(const std::vector<SHOP_ITEM>& items) {
    // Fetched once before the search, since each call builds a new vector.
    const std::vector<SHOP_ITEM> purchased = ShopManager::getInstance()->get_items_purchased(SHOP_ITEMS_CATEGORY_ALL);
    return std::any_of(items.begin(), items.end(), [&](SHOP_ITEM item) {
        return std::find(purchased.begin(), purchased.end(), item) == purchased.end();
    });
}

SHOP_ITEM pick(const std::vector<SHOP_ITEM>& candidates) {
    // An empty list has no valid index; without this the range would run from 0 to -1.
    if (candidates.empty()) return SHOP_ITEM_NONE;
    return candidates[ve::Random::intRange(0, int(candidates.size()) - 1)];
}

} // namespace

bool ShopUnlocking::can_buy_new_gun(SHOP_PAGE_TYPE page, int coins) {
    return coins >= Shop::getItemPrice(page) && any_locked(Shop::get_guns(page));
}

bool ShopUnlocking::can_buy_new_outfit(OUTFITS_PAGE_TYPE page, int coins) {
    return coins >= Shop::getOutfitPrice(page) && any_locked(Shop::get_outfits(page));
}

std::vector<SHOP_ITEM> ShopUnlocking::random_gun_candidates(SHOP_PAGE_TYPE page) {
    const SHOP_PAGE_TYPE draw_page = gun_draw_page(page);
    const std::vector<SHOP_ITEM> guns = Shop::get_guns(draw_page);
    std::vector<SHOP_ITEM> candidates = not_owned(guns);
    // With the whole page owned no script is consulted, so a draw cannot hand out a listed gun
    // again.
    if (candidates.empty()) return candidates;
    // A page of 9 guns with 7 not owned gives 2, the number the rows are matched against.
    const int owned_on_page = int(guns.size() - candidates.size());

    for (const ScriptedDraw& script : kScriptedDraws) {
        if (script.page != draw_page || script.owned_on_page != owned_on_page) continue;
        // A condition gun of 0 skips the ownership test, so the row depends on page and count
        // alone.
        if (script.condition_gun && owned(SHOP_ITEM(script.condition_gun)) != script.condition_owned) continue;
        std::vector<SHOP_ITEM> listed;
        for (int gun : script.guns)
            if (gun) listed.push_back(SHOP_ITEM(gun));
        if (script.not_owned_only) listed = not_owned(listed);
        // A script left with nothing to offer would stop the shop; the plain draw takes over.
        if (!listed.empty()) candidates = listed;
        // The first matching row ends the search even when its list came out empty.
        break;
    }
    return candidates;
}

SHOP_ITEM ShopUnlocking::draw_random_gun(SHOP_PAGE_TYPE page, int coins) {
    const std::vector<SHOP_ITEM> candidates = random_gun_candidates(page);
    // The price belongs to the page asked for, even when the candidates come from page 0.
    if (candidates.empty() || coins < Shop::getItemPrice(page)) return SHOP_ITEM_NONE;
    return pick(candidates);
}

// Outfits have no scripted draws, so what is not owned on the mapped page is the whole choice.
std::vector<SHOP_ITEM> ShopUnlocking::random_outfit_candidates(OUTFITS_PAGE_TYPE page) {
    return not_owned(Shop::get_outfits(outfit_draw_page(page)));
}

SHOP_ITEM ShopUnlocking::draw_random_outfit(OUTFITS_PAGE_TYPE page, int coins) {
    const std::vector<SHOP_ITEM> candidates = random_outfit_candidates(page);
    if (candidates.empty() || coins < Shop::getOutfitPrice(page)) return SHOP_ITEM_NONE;
    return pick(candidates);
}
